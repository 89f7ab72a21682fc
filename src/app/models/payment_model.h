#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Money paid to a seller or received from a buyer against one bill (table payments).
struct PaymentModel final
{
    std::optional<std::int64_t> id{};
    QString referenceType{};
    std::int64_t referenceId = 0;
    QString paymentType{};
    double amount = 0.0;
    QString paymentMethod{};
    QDateTime paymentDate = nowLocal();
    std::optional<QString> referenceNumber{};
    std::optional<QString> notes{};
    std::int64_t createdBy = 0;
    QDateTime createdAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static PaymentModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const PaymentModel &) const = default;
};
