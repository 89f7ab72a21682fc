/*
 * Writes a bill's money figures and its first payment, and checks payments before they are stored.
 * BillKind ties each of the two bill tables to the reference type and payment type its payments
 * carry, and forReferenceType maps a stored reference type back to one of them. Each write step
 * asserts an open transaction on the executor's connection, so the caller opens it before calling.
 * Once payments change, recalculatePaymentStatus re-derives paid_amount, balance and status from
 * the payments table, and billTotalOr supplies the stored total it needs. After a line correction,
 * recalculateBillTotals rewrites subtotal, total and balance and keeps the stored paid_amount.
 */
#include "database/ledger/bill_steps.h"

#include "database/ledger/ledger_checks.h"
#include "database/ledger/ledger_error.h"
#include "database/sqlite/sqlite_connection.h"
#include "format/date_time_text.h"

namespace ledger {

const BillKind &BillKind::sale()
{
    // A function-local static is built once, on first call, and lives for the rest of the program,
    // which lets forReferenceType hand out plain pointers to it.
    static const BillKind kind{"sales", "Sale", "Received"};
    return kind;
}

const BillKind &BillKind::purchase()
{
    static const BillKind kind{"purchases", "Purchase", "Paid"};
    return kind;
}

const BillKind *BillKind::forReferenceType(const QString &referenceType)
{
    // The comparison is exact and case-sensitive, so "sale" or "SALE" gives nullptr and is treated
    // as naming no bill.
    if (referenceType == QLatin1String(sale().referenceType))
        return &sale();
    if (referenceType == QLatin1String(purchase().referenceType))
        return &purchase();
    return nullptr;
}

QString paymentStatus(double balance, double paid)
{
    // Example: balance 40 with paid 60 gives "Partial", and balance 100 with paid 0 gives
    // "Unpaid". A balance of 0 or below (overpaid) gives "Paid" whatever was paid.
    if (balance > 0)
        return paid > 0 ? QStringLiteral("Partial") : QStringLiteral("Unpaid");
    return QStringLiteral("Paid");
}

void insertInitialPayment(Executor &executor, const BillKind &kind, const InitialPayment &p)
{
    // Q_ASSERT_X is compiled out when QT_NO_DEBUG is defined, so the transaction check only runs
    // in debug builds.
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    // The row PaymentModel::toMap gives, written without building the model: every bill paid at once
    // comes through here.
    Statement stmt = executor.connection().prepare(QStringLiteral(
        "INSERT INTO payments (reference_type, reference_id, payment_type, amount, payment_method, "
        "payment_date, "
        "reference_number, notes, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"));
    // Values bind in placeholder order. reference_number is a literal NULL in the SQL, so the
    // seventh value, "Initial payment", lands in notes. The date is stored as ISO text.
    stmt.bindAll({QString::fromLatin1(kind.referenceType), p.referenceId,
                  QString::fromLatin1(kind.paymentType), p.amount, p.paymentMethod, toIsoText(p.paymentDate),
                  QStringLiteral("Initial payment"), p.createdBy, p.createdAt});
    stmt.step();
}

void recalculateBillTotals(Executor &executor, const BillKind &kind, std::int64_t billId, double lines,
                           double total, const QString &now)
{
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    // The table name is spliced into the SQL because a placeholder cannot stand for an identifier;
    // it comes from the BillKind's fixed string.
    Statement read = executor.connection().prepare(
        QStringLiteral("SELECT paid_amount FROM %1 WHERE id = ?").arg(QLatin1String(kind.table)));
    read.bind(1, billId);
    // A missing bill leaves nothing to update, so the step returns quietly without throwing.
    if (!read.step())
        return;
    const Value paidValue = read.column(0);
    // SQLite hands back REAL or INTEGER depending on how the value was stored. NULL or text counts
    // as 0 paid.
    const double paid = std::holds_alternative<double>(paidValue) ? std::get<double>(paidValue)
                        : std::holds_alternative<std::int64_t>(paidValue)
                            ? static_cast<double>(std::get<std::int64_t>(paidValue))
                            : 0.0;
    // The balance is not clamped here. Paid 120 on a total of 100 gives a balance of −20, and
    // paymentStatus then reports "Paid".
    const double balance = total - paid;
    // These checks run before the update, so an overflowed figure throws LedgerError and leaves
    // the row as it was.
    requireRecordable(lines, QStringLiteral("bill's subtotal"));
    requireRecordable(total, QStringLiteral("bill's total"));
    requireRecordable(balance, QStringLiteral("bill's balance"));
    // paid_amount is not written. It keeps the value read above, which recalculatePaymentStatus
    // derives from the payments.
    executor.update(QString::fromLatin1(kind.table),
                    {{QStringLiteral("subtotal"), lines},
                     {QStringLiteral("total_amount"), total},
                     {QStringLiteral("balance_amount"), balance},
                     {QStringLiteral("payment_status"), paymentStatus(balance, paid)},
                     {QStringLiteral("updated_at"), now}},
                    QStringLiteral("id = ?"), {billId});
}

void recalculatePaymentStatus(Executor &executor, const QString &referenceType, std::int64_t referenceId,
                              double billTotal)
{
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    // SUM over no rows yields NULL. NULL matches neither get_if branch below, so paid stays 0.
    Statement sum = executor.connection().prepare(QStringLiteral(
        "SELECT SUM(amount) as total_paid FROM payments WHERE reference_type = ? AND reference_id = ?"));
    sum.bindAll({referenceType, referenceId});
    double paid = 0.0;
    if (sum.step()) {
        const Value total = sum.column(0);
        if (const auto *d = std::get_if<double>(&total))
            paid = *d;
        else if (const auto *i = std::get_if<std::int64_t>(&total))
            paid = static_cast<double>(*i);
    }
    // Example: billTotal 100 with payments of 30 and 50 gives paid 80, balance 20 and "Partial".
    // Payments totalling 130 give a balance of −30, which is clamped to 0 with status "Paid".
    double balance = billTotal - paid;
    if (balance < 0)
        balance = 0;
    const BillKind *kind = BillKind::forReferenceType(referenceType);
    // A reference type that names no bill has no table to update, so such payments stop here after
    // the sum is read.
    if (!kind)
        return;
    requireRecordable(paid, QStringLiteral("sum of the bill's payments"));
    requireRecordable(balance, QStringLiteral("bill's balance"));
    executor.update(QString::fromLatin1(kind->table),
                    {{QStringLiteral("paid_amount"), paid},
                     {QStringLiteral("balance_amount"), balance},
                     {QStringLiteral("payment_status"), paymentStatus(balance, paid)}},
                    QStringLiteral("id = ?"), {referenceId});
}

double billTotalOr(Executor &executor, const QString &referenceType, std::int64_t referenceId,
                   double fallback)
{
    // The fallback is returned in three cases: an unknown reference type, a missing bill row, or a
    // total_amount that is neither REAL nor INTEGER.
    const BillKind *kind = BillKind::forReferenceType(referenceType);
    if (!kind)
        return fallback;
    Statement read = executor.connection().prepare(
        QStringLiteral("SELECT total_amount FROM %1 WHERE id = ?").arg(QLatin1String(kind->table)));
    read.bind(1, referenceId);
    if (!read.step())
        return fallback;
    const Value total = read.column(0);
    if (const auto *d = std::get_if<double>(&total))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&total))
        return static_cast<double>(*i);
    return fallback;
}

void validatePayment(Executor &executor, const PaymentModel &payment,
                     const std::optional<PaymentModel> &stored)
{
    // The amount must be finite; its sign is not checked here.
    requireFinite(payment.amount, QStringLiteral("amount"));
    requireBillDate(payment.paymentDate, QStringLiteral("payment date"));
    // This test only applies when correcting. A new payment has no stored copy, and a correction
    // must keep both its reference type and its id.
    if (stored &&
        (stored->referenceType != payment.referenceType || stored->referenceId != payment.referenceId))
        throw LedgerError(QStringLiteral("A payment cannot be moved to another bill"));
    // Existence is looked up only for "Sale" and "Purchase". A payment with any other reference
    // type passes without a query.
    if (const BillKind *kind = BillKind::forReferenceType(payment.referenceType);
        kind && !rowExists(executor, kind->table, payment.referenceId))
        throw LedgerError(
            QStringLiteral("%1 %2 does not exist").arg(payment.referenceType).arg(payment.referenceId));
}

} // namespace ledger
