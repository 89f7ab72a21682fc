/*
 * Records payments against sale and purchase bills and reads them back. Adding or correcting a
 * payment runs in one transaction. The payment is validated, the bill's paid amount and balance
 * are read, the payment is written, the bill's payment status is recalculated, the bill is read
 * again, and an edit-log entry is written that shows the change. The log entry is filed under the
 * bill's buyer or seller, not under the bill itself. The remaining queries list payments or items
 * bought by bill, buyer or seller.
 */
#include "database/database_helper.h"

#include "database/ledger/audit_steps.h"
#include "database/ledger/bill_steps.h"
#include "database/ledger/ledger_error.h"
#include "format/date_text.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"

namespace {

// A payment's bill as the edit log names it, with its paid amount and balance.
struct PaidBill
{
    // Otherwise it falls back to the reference type and the raw id, for example "X 12".
    QString label; // "Sale INV-7"
    // When the bill was found, this holds "Customer" or "Vendor" and the next field holds that
    // party's id. Otherwise it keeps the payment's own reference.
    QString referenceType;
    std::int64_t referenceId = 0;
    double paid = 0.0;
    double balance = 0.0;
};

// When the reference type is not a known bill kind, or the bill row is missing, the fallback label
// is returned with zero paid amount and balance.
PaidBill paidBill(Executor &tx, const PaymentModel &payment)
{
    const ledger::BillKind *kind = ledger::BillKind::forReferenceType(payment.referenceType);
    PaidBill bill{payment.referenceType + QLatin1Char(' ') + QString::number(payment.referenceId),
                  payment.referenceType, payment.referenceId, 0.0, 0.0};
    if (!kind)
        return bill;
    const bool sale = kind == &ledger::BillKind::sale();
    // The party column depends on the kind: customer_id for a sale, vendor_id for any other bill
    // kind. The table name comes from the kind.
    const Rows rows = tx.rawQuery(
        QStringLiteral("SELECT invoice_number, %1, paid_amount, balance_amount FROM %2 WHERE id = ?")
            .arg(sale ? QStringLiteral("customer_id") : QStringLiteral("vendor_id"),
                 QLatin1String(kind->table)),
        {payment.referenceId});
    if (rows.empty())
        return bill;
    const auto &cells = rows.front().cells();
    // The cells are read by position in the order they were selected: invoice number, party id,
    // paid amount, balance.
    return {payment.referenceType + QLatin1Char(' ') + asString(cells[0].second),
            sale ? QStringLiteral("Customer") : QStringLiteral("Vendor"), asInt(cells[1].second),
            asDouble(cells[2].second), asDouble(cells[3].second)};
}

QString optionalText(const std::optional<QString> &text)
{
    // An absent or empty text reads as "none". Any other text is shown in curly quotes.
    return text && !text->isEmpty() ? QStringLiteral("\u201C") + *text + QStringLiteral("\u201D")
                                    : QStringLiteral("none");
}

QString billEffect(const PaidBill &before, const PaidBill &after)
{
    return QStringLiteral("bill paid %1, balance %2")
        .arg(ledger::auditChange(ledger::auditMoney(before.paid), ledger::auditMoney(after.paid)),
             ledger::auditChange(ledger::auditMoney(before.balance), ledger::auditMoney(after.balance)));
}

} // namespace

void DatabaseHelper::addPaymentTransaction(const PaymentModel &payment, double billTotal)
{
    transaction([&](Executor &tx) {
        // Validation runs before anything is written. The first snapshot is taken before the
        // insert, so it holds the bill as it stood before this payment.
        ledger::validatePayment(tx, payment, std::nullopt);
        const PaidBill before = paidBill(tx, payment);
        const std::int64_t id = tx.insert(QStringLiteral("payments"), payment.toMap());
        // billTotalOr picks the bill total from the stored bill or from the billTotal passed in.
        // The second snapshot, taken after the recalculation, shows the result.
        ledger::recalculatePaymentStatus(
            tx, payment.referenceType, payment.referenceId,
            ledger::billTotalOr(tx, payment.referenceType, payment.referenceId, billTotal));
        const PaidBill after = paidBill(tx, payment);
        ledger::writeAudit(tx,
                           {.action = QStringLiteral("Payment added"),
                            .module = QStringLiteral("Payments"),
                            .referenceType = after.referenceType,
                            .referenceId = after.referenceId,
                            .description = QStringLiteral("%1, payment %2: %3 by %4 on %5; %6")
                                               .arg(after.label, QString::number(id),
                                                    ledger::auditMoney(payment.amount), payment.paymentMethod,
                                                    date_text::dayMonthYear(payment.paymentDate.date()),
                                                    billEffect(before, after))});
    });
}

void DatabaseHelper::updatePaymentTransaction(const PaymentModel &payment, double billTotal)
{
    // This check runs before any transaction is opened.
    if (!payment.id)
        throw LedgerError(QStringLiteral("The payment to correct has no id"));
    transaction([&](Executor &tx) {
        const std::optional<Row> stored = tx.queryById(QStringLiteral("payments"), *payment.id);
        if (!stored)
            throw LedgerError(QStringLiteral("Payment not found"));
        const PaymentModel old = PaymentModel::fromMap(*stored);
        // The stored payment is passed as well, so validation can take the payment being replaced
        // into account.
        ledger::validatePayment(tx, payment, old);
        const PaidBill before = paidBill(tx, payment);
        // What a correction may change; who recorded the payment and when stays as it was.
        tx.update(QStringLiteral("payments"),
                  {{QStringLiteral("amount"), payment.amount},
                   {QStringLiteral("payment_method"), payment.paymentMethod},
                   {QStringLiteral("payment_date"), toIsoText(payment.paymentDate)},
                   {QStringLiteral("reference_number"), optionalValue(payment.referenceNumber)},
                   {QStringLiteral("notes"), optionalValue(payment.notes)}},
                  QStringLiteral("id = ?"), {*payment.id});
        ledger::recalculatePaymentStatus(
            tx, payment.referenceType, payment.referenceId,
            ledger::billTotalOr(tx, payment.referenceType, payment.referenceId, billTotal));
        const PaidBill after = paidBill(tx, payment);
        // The amount is always listed, even when unchanged. The other fields are listed only when
        // they differ.
        QStringList changes{
            QStringLiteral("amount ") +
            ledger::auditChange(ledger::auditMoney(old.amount), ledger::auditMoney(payment.amount))};
        if (old.paymentMethod != payment.paymentMethod)
            changes << QStringLiteral("method ") +
                           ledger::auditChange(old.paymentMethod, payment.paymentMethod);
        const QString oldDay = date_text::dayMonthYear(old.paymentDate.date());
        const QString newDay = date_text::dayMonthYear(payment.paymentDate.date());
        // The full date and time are compared, but only the day is shown. A change of time alone
        // is therefore logged with the same day on both sides.
        if (old.paymentDate != payment.paymentDate)
            changes << QStringLiteral("date ") + ledger::auditChange(oldDay, newDay);
        // An absent value and an empty one count as equal, so neither case is logged as a change.
        if (old.referenceNumber.value_or(QString()) != payment.referenceNumber.value_or(QString()))
            changes << QStringLiteral("reference ") +
                           ledger::auditChange(optionalText(old.referenceNumber),
                                               optionalText(payment.referenceNumber));
        if (old.notes.value_or(QString()) != payment.notes.value_or(QString()))
            changes << QStringLiteral("notes ") +
                           ledger::auditChange(optionalText(old.notes), optionalText(payment.notes));
        ledger::writeAudit(
            tx, {.action = QStringLiteral("Payment corrected"),
                 .module = QStringLiteral("Payments"),
                 .referenceType = after.referenceType,
                 .referenceId = after.referenceId,
                 .description = QStringLiteral("%1, payment %2: %3; %4")
                                    .arg(after.label, QString::number(*payment.id),
                                         changes.join(QStringLiteral(", ")), billEffect(before, after))});
    });
}

std::vector<PaymentModel> DatabaseHelper::getPaymentsByReference(const QString &referenceType,
                                                                 std::int64_t referenceId)
{
    // Returns the bill's payments with the latest payment date first.
    return queryModels<PaymentModel>(QStringLiteral("payments"),
                                     QStringLiteral("reference_type = ? AND reference_id = ?"),
                                     {referenceType, referenceId}, QStringLiteral("payment_date DESC"));
}

Rows DatabaseHelper::getPaymentsByCustomerId(std::int64_t customerId)
{
    // Only payments made against sales are included, newest first; payments on the same date are
    // ordered by id, newest first. Each row also carries the sale's id and total.
    return rawQuery(
        QStringLiteral("SELECT p.*, s.id AS sale_id, s.total_amount AS total_amount FROM payments p "
                       "JOIN sales s ON s.id = p.reference_id "
                       "WHERE p.reference_type = 'Sale' AND s.customer_id = ? "
                       "ORDER BY p.payment_date DESC, p.id DESC"),
        {customerId});
}

Rows DatabaseHelper::getPaymentsByVendorId(std::int64_t vendorId)
{
    // Works as getPaymentsByCustomerId, but for purchases from the given seller.
    return rawQuery(
        QStringLiteral("SELECT p.*, pu.id AS purchase_id, pu.total_amount AS total_amount FROM payments p "
                       "JOIN purchases pu ON pu.id = p.reference_id "
                       "WHERE p.reference_type = 'Purchase' AND pu.vendor_id = ? "
                       "ORDER BY p.payment_date DESC, p.id DESC"),
        {vendorId});
}

Rows DatabaseHelper::getBuyerProductsBought(std::int64_t customerId)
{
    // Returns one row per sale item for this buyer, newest sale first. The query sets no order for
    // items within the same sale.
    return rawQuery(
        QStringLiteral("SELECT s.sale_date, p.name AS product_name, si.unit_qty, si.kg_per_unit, "
                       "si.quantity, si.unit, si.selling_rate, si.total_amount, si.id AS sale_item_id, "
                       "s.id AS sale_id, si.product_id, s.paid_amount, s.balance_amount, "
                       "s.payment_status, s.total_amount AS sale_total "
                       "FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                       "JOIN products p ON p.id = si.product_id "
                       "WHERE s.customer_id = ? ORDER BY s.sale_date DESC, s.id DESC"),
        {customerId});
}
