#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// A product of the catalogue (table products).
struct ProductModel final
{
    std::optional<std::int64_t> id{};
    QString sku{};
    QString name{};
    std::optional<std::int64_t> categoryId{};
    QString unit{};
    double defaultSellingPrice = 0.0;
    double minimumStockLevel = 0.0;
    std::optional<QString> description{};
    bool isActive = true;
    QDateTime createdAt = nowLocal();
    QDateTime updatedAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static ProductModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const ProductModel &) const = default;
};
