#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// One entry of the stock journal (table stock_movements); only ever written.
struct StockMovementModel final
{
    std::optional<std::int64_t> id{};
    std::int64_t productId = 0;
    std::optional<std::int64_t> batchId{};
    QString movementType{};
    double quantity = 0.0;
    double previousQuantity = 0.0;
    double newQuantity = 0.0;
    QString referenceType{};
    std::int64_t referenceId = 0;
    std::optional<QString> notes{};
    std::int64_t createdBy = 0;
    QDateTime createdAt = nowLocal();

    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const StockMovementModel &) const = default;
};
