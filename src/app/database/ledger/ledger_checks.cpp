/*
 * Holds the ledger's checks that run before anything is written, together with the helpers their
 * messages use. Each require function throws LedgerError with a message built from the caller's
 * `what`. validateBill applies these checks to every line and amount of a bill, then confirms that
 * its products and its party exist. stockTolerance and exceedsStock give stock checks a comparison
 * in which rounding in summed quantities does not refuse a sale.
 */
#include "database/ledger/ledger_checks.h"

#include "database/ledger/ledger_error.h"
#include "database/sqlite/sqlite_connection.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace ledger {

QString twoDecimals(double value)
{
    // Example: 3.6 gives "3.60". A value of 1e15 or more, or infinity, switches to 'g' form, such
    // as "2e+20" or "inf", instead of a long run of digits.
    if (std::isfinite(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 2);
    return QString::number(value, 'g', 6);
}

QString productName(Executor &executor, std::int64_t productId)
{
    Statement stmt = executor.connection().prepare(QStringLiteral("SELECT name FROM products WHERE id = ?"));
    stmt.bind(1, productId);
    if (stmt.step()) {
        const Value name = stmt.column(0);
        if (const auto *text = std::get_if<QString>(&name))
            return *text;
    }
    // This default is also returned when the name is NULL or stored as a value that is not text.
    return QStringLiteral("Product");
}

bool rowExists(Executor &executor, const char *table, std::int64_t id)
{
    // Only the presence of a row matters; step() reports whether one came back.
    Statement stmt = executor.connection().prepare(
        QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(QLatin1String(table)));
    stmt.bind(1, id);
    return stmt.step();
}

void requireFinite(double value, const QString &what)
{
    if (!std::isfinite(value))
        throw LedgerError(QStringLiteral("Invalid %1: %2 is not a number").arg(what, QString::number(value)));
}

void requireNonNegative(double value, const QString &what)
{
    requireFinite(value, what);
    if (value < 0)
        throw LedgerError(QStringLiteral("Invalid %1: %2 is negative").arg(what, QString::number(value)));
}

void requireRecordable(double value, const QString &what)
{
    // Unlike requireFinite, the message blames size, since these values are sums and products the
    // ledger computed itself.
    if (!std::isfinite(value))
        throw LedgerError(QStringLiteral("The %1 is too large to record").arg(what));
}

void requireBillDate(const QDateTime &date, const QString &what)
{
    const QDate day = date.date();
    // The bounds are inclusive: 31 Dec 2100 passes, while 31 Dec 1999 and 1 Jan 2101 are refused.
    if (!date.isValid() || day < QDate(2000, 1, 1) || day > QDate(2100, 12, 31))
        throw LedgerError(
            QStringLiteral("Invalid %1: it must be a date between 01 Jan 2000 and 31 Dec 2100").arg(what));
}

double stockTolerance(double a, double b)
{
    // Example: a = 10 and b = 3.6 give 1e-8. For magnitudes below 1, the 1.0 term keeps the
    // tolerance at 1e-9 rather than letting it shrink toward 0.
    return 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

bool exceedsStock(double requested, double available)
{
    // Example: requested 3.6 against available 3.5999999999999996 leaves a gap of about 4e-16,
    // under the tolerance of about 3.6e-9, so the stock counts as enough.
    return requested > available + stockTolerance(requested, available);
}

void validateBill(Executor &executor, const BillFigures &bill)
{
    if (bill.lines.empty())
        throw LedgerError(QStringLiteral("A %1 needs at least one line").arg(bill.kind));
    for (std::size_t i = 0; i < bill.lines.size(); ++i) {
        const LineFigures &item = bill.lines[i];
        const QString line = QStringLiteral(" in line %1").arg(i + 1);
        requireNonNegative(item.quantity, QStringLiteral("quantity") + line);
        requireNonNegative(item.unitQty, QStringLiteral("number of packs") + line);
        requireNonNegative(item.kgPerUnit, QStringLiteral("quantity per pack") + line);
        requireNonNegative(item.rate, bill.rateName + line);
        // Discount, tax and line total may be negative; only finiteness is enforced for them.
        requireFinite(item.discount, QStringLiteral("discount") + line);
        requireFinite(item.tax, QStringLiteral("tax") + line);
        requireFinite(item.total, bill.lineTotalName + line);
        // There is one existence query per line, run after that line's figures pass, even when an
        // earlier line used the same product.
        if (!rowExists(executor, "products", item.productId))
            throw LedgerError(
                QStringLiteral("Product %1 in line %2 does not exist").arg(item.productId).arg(i + 1));
    }
    for (const auto &[value, name] : bill.amounts)
        requireFinite(value, name);
    requireNonNegative(bill.paidAmount, QStringLiteral("paid amount"));
    // bill.kind makes the message read, for example, "Invalid sale date: …".
    requireBillDate(bill.date, bill.kind + QStringLiteral(" date"));
    if (!rowExists(executor, bill.partyTable, bill.partyId))
        throw LedgerError(QStringLiteral("%1 %2 does not exist").arg(bill.partyName).arg(bill.partyId));
}

} // namespace ledger
