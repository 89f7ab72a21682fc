#pragma once

#include "database/sqlite/executor.h"
#include "models/payment_model.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The ledger's steps on bills and their payments, each written once.
namespace ledger {

// A sale or a purchase: where it lives and how its payments are named.
struct BillKind
{
    const char *table;         // "sales" / "purchases"
    const char *referenceType; // "Sale" / "Purchase"
    const char *paymentType;   // "Received" / "Paid"

    static const BillKind &sale();
    static const BillKind &purchase();
    // The kind a payment's reference type names, or nothing for any other type.
    static const BillKind *forReferenceType(const QString &referenceType);
};

// "Paid" when nothing is left, "Partial" when something is left and something was paid, else "Unpaid".
QString paymentStatus(double balance, double paid);

// The payment made when a bill is saved, noted "Initial payment".
struct InitialPayment
{
    std::int64_t referenceId = 0;
    double amount = 0.0;
    QString paymentMethod;
    QDateTime paymentDate;
    std::int64_t createdBy = 1;
    QString createdAt;
};
void insertInitialPayment(Executor &executor, const BillKind &kind, const InitialPayment &payment);

// After a line correction: the bill's lines total `lines`, and its total is `total` (lines with the
// bill's own adjustments). Balance = total − the bill's paid amount, negative when more was paid.
void recalculateBillTotals(Executor &executor, const BillKind &kind, std::int64_t billId, double lines,
                           double total, const QString &now);

// After a payment was written: paid = the sum of the bill's payments, balance = `billTotal` − paid but
// not below 0. A reference type other than "Sale" or "Purchase" updates nothing.
void recalculatePaymentStatus(Executor &executor, const QString &referenceType, std::int64_t referenceId,
                              double billTotal);

// The stored total of the bill a payment refers to, read inside the transaction (a total from a screen
// may be stale); `fallback` for a reference type that names no bill.
double billTotalOr(Executor &executor, const QString &referenceType, std::int64_t referenceId,
                   double fallback);

// Refuses a payment the ledger cannot record: an amount or date out of range, a "Sale" or "Purchase"
// reference to a bill that does not exist, or (with `stored`, when correcting) a move to another bill.
void validatePayment(Executor &executor, const PaymentModel &payment,
                     const std::optional<PaymentModel> &stored);

} // namespace ledger
