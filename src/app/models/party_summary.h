#pragma once

#include <cstdint>

// One buyer's sales or one seller's purchases added up: the bills' totals, paid and still pending.
struct PartySummary final
{
    std::int64_t id = 0; // the buyer's or seller's
    double total = 0.0;
    double paid = 0.0;
    double pending = 0.0;

    bool operator==(const PartySummary &) const = default;
};
