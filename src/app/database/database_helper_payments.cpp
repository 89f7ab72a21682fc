#include "database/database_helper.h"

#include "database/ledger/bill_steps.h"
#include "database/ledger/ledger_error.h"
#include "format/date_time_text.h"

void DatabaseHelper::addPaymentTransaction(const PaymentModel &payment, double billTotal)
{
    transaction([&](Executor &tx) {
        ledger::validatePayment(tx, payment, std::nullopt);
        tx.insert(QStringLiteral("payments"), payment.toMap());
        ledger::recalculatePaymentStatus(
            tx, payment.referenceType, payment.referenceId,
            ledger::billTotalOr(tx, payment.referenceType, payment.referenceId, billTotal));
    });
}

void DatabaseHelper::updatePaymentTransaction(const PaymentModel &payment, double billTotal)
{
    if (!payment.id)
        throw LedgerError(QStringLiteral("The payment to correct has no id"));
    transaction([&](Executor &tx) {
        const std::optional<Row> stored = tx.queryById(QStringLiteral("payments"), *payment.id);
        if (!stored)
            throw LedgerError(QStringLiteral("Payment not found"));
        ledger::validatePayment(tx, payment, PaymentModel::fromMap(*stored));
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
    });
}

std::vector<PaymentModel> DatabaseHelper::getPaymentsByReference(const QString &referenceType,
                                                                 std::int64_t referenceId)
{
    return queryModels<PaymentModel>(QStringLiteral("payments"),
                                     QStringLiteral("reference_type = ? AND reference_id = ?"),
                                     {referenceType, referenceId}, QStringLiteral("payment_date DESC"));
}

Rows DatabaseHelper::getPaymentsByCustomerId(std::int64_t customerId)
{
    return rawQuery(
        QStringLiteral("SELECT p.*, s.id AS sale_id, s.total_amount AS total_amount FROM payments p "
                       "JOIN sales s ON s.id = p.reference_id "
                       "WHERE p.reference_type = 'Sale' AND s.customer_id = ? "
                       "ORDER BY p.payment_date DESC, p.id DESC"),
        {customerId});
}

Rows DatabaseHelper::getPaymentsByVendorId(std::int64_t vendorId)
{
    return rawQuery(
        QStringLiteral("SELECT p.*, pu.id AS purchase_id, pu.total_amount AS total_amount FROM payments p "
                       "JOIN purchases pu ON pu.id = p.reference_id "
                       "WHERE p.reference_type = 'Purchase' AND pu.vendor_id = ? "
                       "ORDER BY p.payment_date DESC, p.id DESC"),
        {vendorId});
}

Rows DatabaseHelper::getBuyerProductsBought(std::int64_t customerId)
{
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
