#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One buyer or seller of a product with the product's lines of that party added up.
struct ProductPartyRow final
{
    std::int64_t partyId = 0;
    QString name{};
    QString phone{}; // empty when none is stored
    double totalQuantity = 0.0;
    double averageRate = 0.0;
    // Date-time text of the newest bill with a line of the product; none without such a line.
    std::optional<QString> lastDate{};
    std::int64_t transactions = 0; // lines of the product

    bool operator==(const ProductPartyRow &) const = default;
};
