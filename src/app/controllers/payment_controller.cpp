/*
 * Saves a payment through the store, either adding it or updating it, then reloads that bill's
 * payment list. The busy flag is set and listeners are notified around each store call. Failures
 * are kept as text in error() rather than thrown. The status recalculation and the over-payment
 * check are static and touch no controller state.
 */
#include "controllers/payment_controller.h"

#include "database/database_helper.h"
#include "database/ledger/bill_steps.h"
#include "database/ledger/ledger_checks.h"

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
    // The error is cleared only here; loadPayments on its own leaves an earlier message in place.
    m_error.clear();
    bool stored = false;
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        if (adding)
            db.addPaymentTransaction(payment, billTotal);
        else
            db.updatePaymentTransaction(payment, billTotal);
        stored = true;
    } catch (const std::exception &e) {
        m_error = (adding ? QStringLiteral("Failed to add payment: ")
                          : QStringLiteral("Failed to update payment: ")) +
                  QString::fromUtf8(e.what());
    }
    // Busy drops before the reload, which sets it again, so listeners see two busy spells for one
    // save.
    setBusy(false);
    if (stored)
        loadPayments(payment.referenceType, payment.referenceId);
    return stored;
}

void PaymentController::loadPayments(const QString &referenceType, std::int64_t referenceId)
{
    setBusy(true);
    try {
        // On failure the previous list is kept and only the message changes.
        m_payments = DatabaseHelper::instance().getPaymentsByReference(referenceType, referenceId);
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Failed to load payments: ") + QString::fromUtf8(e.what());
    }
    setBusy(false);
}

void PaymentController::_recalculateStatus(const QString &referenceType, std::int64_t referenceId,
                                           Executor &executor, double billTotal)
{
    // Runs on the executor the caller passes in, inside whatever the caller has open on it.
    ledger::recalculatePaymentStatus(executor, referenceType, referenceId, billTotal);
}

std::optional<QString> PaymentController::pendingAmountProblem(double amount, double billTotal,
                                                               double alreadyPaid)
{
    const double pending = billTotal - alreadyPaid;
    // Example: a total of 1000 with 600 paid leaves 400 pending. An amount of 400.0009 passes,
    // while 400.01 gets the message.
    if (amount <= pending + 0.001)
        return std::nullopt;
    return QStringLiteral(
               "The pending amount is \u20B9%1. Please enter an amount equal to or lower than that.")
        .arg(ledger::twoDecimals(pending < 0 ? 0.0 : pending));
}
