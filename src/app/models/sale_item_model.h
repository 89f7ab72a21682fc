#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// One line of a sale bill (table sale_items).
struct SaleItemModel final
{
    std::optional<std::int64_t> id{};
    std::int64_t saleId = 0;
    std::int64_t productId = 0;
    double unitQty = 0.0;
    double kgPerUnit = 0.0;
    double quantity = 0.0;
    QString unit{};
    double sellingRate = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double totalAmount = 0.0;
    double totalCost = 0.0;
    double profit = 0.0;
    QDateTime createdAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static SaleItemModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const SaleItemModel &) const = default;
};
