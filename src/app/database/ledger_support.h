#pragma once

#include "database/executor.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// Pieces the ledger operations share; private to the database folder.
namespace ledger {

QString twoDecimals(double value);
// The product's name, or "Product" when the row or its name is missing.
QString productName(Executor &executor, std::int64_t productId);
bool rowExists(Executor &executor, const char *table, std::int64_t id);

// Refuses a value that is not a finite number of at least 0.
void requireNonNegative(double value, const QString &what);
void requireFinite(double value, const QString &what);

// One batch used by a sale line.
struct BatchTake
{
    std::int64_t batchId = 0;
    double quantity = 0.0;
    double rate = 0.0;
    double newRemaining = 0.0;
};

// Walks the product's batches that still hold stock, oldest first, for `needed`; `stillNeeded` is what
// they could not cover.
std::vector<BatchTake> planFifo(Executor &executor, std::int64_t productId, double needed, double &stillNeeded);

struct Movement
{
    std::int64_t productId = 0;
    std::optional<std::int64_t> batchId;
    QString movementType;
    double quantity = 0.0;
    double previousQuantity = 0.0;
    double newQuantity = 0.0;
    QString referenceType;
    std::int64_t referenceId = 0;
    std::int64_t createdBy = 1;
    QString createdAt;
};
void insertMovement(Executor &executor, const Movement &movement);

// The payment made when a bill is saved: "Purchase"/"Paid" or "Sale"/"Received", noted "Initial payment".
struct InitialPayment
{
    QString referenceType;
    QString paymentType;
    std::int64_t referenceId = 0;
    double amount = 0.0;
    QString paymentMethod;
    QDateTime paymentDate;
    std::int64_t createdBy = 1;
    QString createdAt;
};
void insertInitialPayment(Executor &executor, const InitialPayment &payment);

// "Paid" when nothing is left, "Partial" when something is left and something was paid, else "Unpaid".
QString paymentStatus(double balance, double paid);

} // namespace ledger
