#pragma once

#include "core/value.h"
#include "format/date_time_text.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// One sale bill (table sales).
struct SaleModel final
{
    std::optional<std::int64_t> id{};
    QString invoiceNumber{};
    std::int64_t customerId = 0;
    QDateTime saleDate = nowLocal();
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
    double balanceAmount = 0.0;
    QString paymentStatus{};
    QString paymentMethod{};
    std::optional<QString> notes{};
    std::int64_t createdBy = 0;
    QDateTime createdAt = nowLocal();
    QDateTime updatedAt = nowLocal();

    // Never fails: odd or missing values read as the lenient readers give them.
    static SaleModel fromMap(const Row &row);
    // One entry per column in field order, without id.
    Row toMap() const;
    QString toString() const;

    bool operator==(const SaleModel &) const = default;
};
