#include "controllers/payment_controller.h"

#include "database/database_helper.h"
#include "database/ledger_error.h"
#include "database/ledger_support.h"
#include "models/model_parsing.h"

#include <cmath>

PaymentController::PaymentController(QObject *parent)
    : ChangeNotifier(parent)
{}

void PaymentController::setBusy(bool busy)
{
    m_busy = busy;
    notifyListeners();
}

bool PaymentController::addPayment(const PaymentModel &payment, double billTotal)
{
    return save(payment, billTotal, true);
}

bool PaymentController::updatePayment(const PaymentModel &payment, double billTotal)
{
    return save(payment, billTotal, false);
}

bool PaymentController::save(const PaymentModel &payment, double billTotal, bool adding)
{
    setBusy(true);
    m_error.clear();
    bool stored = false;
    try {
        if (!std::isfinite(payment.amount))
            throw LedgerError(QStringLiteral("The amount is not a number"));
        if (!adding && !payment.id)
            throw LedgerError(QStringLiteral("The payment to correct has no id"));
        DatabaseHelper &db = DatabaseHelper::instance();
        db.transaction([&](Executor &tx) {
            if (adding) {
                tx.insert(QStringLiteral("payments"), payment.toMap());
            } else if (tx.update(QStringLiteral("payments"), payment.toMap(), QStringLiteral("id = ?"), {*payment.id})
                       == 0) {
                throw LedgerError(QStringLiteral("Payment not found"));
            }
            _recalculateStatus(payment.referenceType, payment.referenceId, tx, billTotal);
        });
        stored = true;
    } catch (const std::exception &e) {
        m_error = (adding ? QStringLiteral("Failed to add payment: ") : QStringLiteral("Failed to update payment: "))
                  + QString::fromUtf8(e.what());
    }
    setBusy(false);
    if (stored)
        loadPayments(payment.referenceType, payment.referenceId);
    return stored;
}

void PaymentController::loadPayments(const QString &referenceType, std::int64_t referenceId)
{
    setBusy(true);
    try {
        m_payments = DatabaseHelper::instance().getPaymentsByReference(referenceType, referenceId);
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Failed to load payments: ") + QString::fromUtf8(e.what());
    }
    setBusy(false);
}

void PaymentController::_recalculateStatus(const QString &referenceType, std::int64_t referenceId, Executor &executor,
                                           double billTotal)
{
    const double paid = asDouble(executor
                                     .rawQuery(QStringLiteral("SELECT SUM(amount) as total_paid FROM payments "
                                                              "WHERE reference_type = ? AND reference_id = ?"),
                                               {referenceType, referenceId})
                                     .front()
                                     .value(u"total_paid"));
    double balance = billTotal - paid;
    if (balance < 0)
        balance = 0;
    const QString status = ledger::paymentStatus(balance, paid);
    QString table;
    if (referenceType == QLatin1String("Sale"))
        table = QStringLiteral("sales");
    else if (referenceType == QLatin1String("Purchase"))
        table = QStringLiteral("purchases");
    else
        return;
    executor.update(table,
                    {{QStringLiteral("paid_amount"), paid},
                     {QStringLiteral("balance_amount"), balance},
                     {QStringLiteral("payment_status"), status}},
                    QStringLiteral("id = ?"), {referenceId});
}

std::optional<QString> PaymentController::pendingAmountProblem(double amount, double billTotal, double alreadyPaid)
{
    const double pending = billTotal - alreadyPaid;
    if (amount <= pending + 0.001)
        return std::nullopt;
    return QStringLiteral("The pending amount is \u20B9%1. Please enter an amount equal to or lower than that.")
        .arg(ledger::twoDecimals(pending < 0 ? 0.0 : pending));
}
