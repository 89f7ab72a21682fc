#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// How much of one batch a sale line used (table fifo_batch_consumption); only ever written.
struct FifoConsumptionModel final
{
    std::optional<std::int64_t> id{};
    std::int64_t saleId = 0;
    std::int64_t saleItemId = 0;
    std::int64_t batchId = 0;
    double quantityConsumed = 0.0;
    double purchaseRate = 0.0;
    double totalCost = 0.0;
    QDateTime createdAt = nowLocal();

    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const FifoConsumptionModel &) const = default;
};
