#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// A seller (table vendors).
struct VendorModel final
{
    std::optional<std::int64_t> id{};
    QString name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> gstNumber{};
    std::optional<QString> notes{};
    double bulkAmount = 0.0;
    bool isActive = true;
    QDateTime createdAt = nowLocal();
    QDateTime updatedAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static VendorModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    // Replaces bulk_amount only.
    VendorModel copyWith(std::optional<double> newBulkAmount = std::nullopt) const;
    QString toString() const;

    bool operator==(const VendorModel &) const = default;
};
