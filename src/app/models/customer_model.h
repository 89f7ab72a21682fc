#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// A buyer (table customers).
struct CustomerModel final
{
    std::optional<std::int64_t> id{};
    QString name{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> gstNumber{};
    std::optional<QString> notes{};
    bool isActive = true;
    QDateTime createdAt = nowLocal();
    QDateTime updatedAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static CustomerModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const CustomerModel &) const = default;
};
