#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Stock received by one purchase line (table stock_batches).
struct StockBatchModel final
{
    std::optional<std::int64_t> id{};
    QString batchCode{};
    std::int64_t productId = 0;
    std::int64_t vendorId = 0;
    std::int64_t purchaseId = 0;
    std::int64_t purchaseItemId = 0;
    QDateTime purchaseDate = nowLocal();
    double originalQuantity = 0.0;
    double remainingQuantity = 0.0;
    double purchaseRate = 0.0;
    double totalCost = 0.0;
    bool isActive = true;
    QDateTime createdAt = nowLocal();
    QDateTime updatedAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static StockBatchModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const StockBatchModel &) const = default;
};
