#pragma once

#include "database/sqlite/executor.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The ledger's stock steps, each written once and used by every operation that moves stock.
namespace ledger {

// Sum of remaining_quantity over the product's active batches; 0 when there are none.
double currentStock(Executor &executor, std::int64_t productId);

// One batch used by a sale line.
struct BatchTake
{
    std::int64_t batchId = 0;
    double quantity = 0.0;
    double rate = 0.0;
    double newRemaining = 0.0;
};

// The batches a sale line takes, oldest first, and its cost.
struct FifoPlan
{
    std::vector<BatchTake> takes;
    double cost = 0.0;
    double shortfall = 0.0; // what the batches could not cover (0 within the stock tolerance)
};

// Walks the product's batches that still hold stock, oldest purchase date first (then the lower id),
// for `quantity`. Writes nothing. Refuses a cost that overflows.
FifoPlan planFifo(Executor &executor, std::int64_t productId, double quantity);
// Writes the plan: one fifo_batch_consumption row per batch and the batch's new remaining quantity.
void consumeFifo(Executor &executor, const FifoPlan &plan, std::int64_t saleId, std::int64_t saleItemId,
                 const QString &now);
// Puts everything a sale line consumed back into its batches and forgets the consumption rows.
void giveBackConsumption(Executor &executor, std::int64_t saleItemId, const QString &now);

struct Movement
{
    std::int64_t productId = 0;
    std::optional<std::int64_t> batchId;
    QString movementType;
    double quantity = 0.0;    // as stored: the amount moved, signed for a purchase line edit
    double stockChange = 0.0; // what the movement did to the stock: + in, − out
    QString referenceType;
    std::int64_t referenceId = 0;
    std::int64_t createdBy = 1;
    QString createdAt;
};
// Inserts the movement with new_quantity = the product's stock now and previous_quantity = that − change.
void recordMovement(Executor &executor, const Movement &movement);

} // namespace ledger
