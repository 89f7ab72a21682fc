#pragma once

#include "core/value.h"
#include "models/payment_model.h"

#include <QString>

#include <cstdint>

// A payment against one of a buyer's sales or a seller's purchases, with that bill's id and total.
struct PartyPayment final
{
    PaymentModel payment{};
    std::int64_t billId = 0;
    double billTotal = 0.0;
    QString storedDate{}; // payment_date as stored, where the next page of payments starts

    // A row of getPaymentsByCustomerId ("sale_id") or getPaymentsByVendorId ("purchase_id").
    static PartyPayment fromRow(const Row &row);

    bool operator==(const PartyPayment &) const = default;
};
