#pragma once

#include "core/change_notifier.h"
#include "database/sqlite/executor.h"
#include "models/payment_model.h"

#include <QString>

#include <optional>
#include <vector>

// Adds and corrects payments of one bill and re-derives the bill's paid amount, balance and status.
class PaymentController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentController)

public:
    explicit PaymentController(QObject *parent = nullptr);

    bool addPayment(const PaymentModel &payment, double billTotal);
    bool updatePayment(const PaymentModel &payment, double billTotal);
    void loadPayments(const QString &referenceType, std::int64_t referenceId);

    bool isBusy() const { return m_busy; }
    const QString &error() const { return m_error; }
    const std::vector<PaymentModel> &payments() const { return m_payments; }

    // The message to show when a new payment is more than is still owed (a thousandth of a rupee is let
    // through), or nothing when it fits.
    static std::optional<QString> pendingAmountProblem(double amount, double billTotal, double alreadyPaid);

    static void _recalculateStatus(const QString &referenceType, std::int64_t referenceId, Executor &executor,
                                   double billTotal);

private:
    bool save(const PaymentModel &payment, double billTotal, bool adding);
    void setBusy(bool busy);

    bool m_busy = false;
    QString m_error;
    std::vector<PaymentModel> m_payments;
};
