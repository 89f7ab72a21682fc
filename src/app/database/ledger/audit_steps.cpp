/*
 * Writes audit_logs rows and builds the text of their descriptions. writeAudit inserts one row
 * stamped with the signed-in user's id and the current time, and expects an open transaction. The
 * text helpers render money with a rupee sign and two decimals, and show a change as before →
 * after.
 */
#include "database/ledger/audit_steps.h"

#include "core/current_user.h"
#include "database/sqlite/sqlite_connection.h"
#include "format/date_time_text.h"
#include "format/money.h"
#include "format/number_text.h"

namespace ledger {

void writeAudit(Executor &executor, const AuditEntry &entry)
{
    // The assertion fires only in debug builds; in a release build an entry outside a transaction
    // is still written.
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the change's transaction");
    Statement stmt = executor.connection().prepare(
        QStringLiteral("INSERT INTO audit_logs (user_id, action, module, reference_type, reference_id, "
                       "description, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    stmt.bindAll({current_user::id(), entry.action, entry.module, entry.referenceType, entry.referenceId,
                  entry.description, nowIsoText()});
    stmt.step();
}

QString auditMoney(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

QString auditChange(const QString &before, const QString &after)
{
    // Equal texts collapse to one, so an untouched rate reads "₹50.00" rather than "₹50.00 →
    // ₹50.00".
    if (before == after)
        return before;
    return before + QStringLiteral(" \u2192 ") + after;
}

QString describeLineCorrection(const QString &bill, const QString &product, const QString &unit,
                               const LineValues &before, const LineValues &after, double billTotalBefore,
                               double billTotalAfter)
{
    // The unit is upper-cased and given a leading space so it follows both the per-pack quantity
    // and the quantity through the shared %5. An empty unit leaves both bare.
    const QString unitText = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit.toUpper();
    return QStringLiteral(
               "%1, %2: packs %3 \u00D7 %4%5, quantity %6%5, rate %7, line total %8; bill total %9")
        .arg(bill, product, auditChange(plainNumberText(before.unitQty), plainNumberText(after.unitQty)),
             auditChange(plainNumberText(before.kgPerUnit), plainNumberText(after.kgPerUnit)), unitText,
             auditChange(plainNumberText(before.quantity), plainNumberText(after.quantity)),
             auditChange(auditMoney(before.rate), auditMoney(after.rate)),
             auditChange(auditMoney(before.total), auditMoney(after.total)),
             auditChange(auditMoney(billTotalBefore), auditMoney(billTotalAfter)));
}

} // namespace ledger
