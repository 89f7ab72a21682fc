#pragma once

#include <QString>

#include <cstdint>

// One active product's stock as the stock screen lists it: what its active batches hold and are worth.
struct StockRow final
{
    std::int64_t productId = 0;
    QString productName{};
    QString unit{};
    double sellingRate = 0.0;
    double minimumStockLevel = 0.0;
    double currentQuantity = 0.0;
    double stockValue = 0.0;
    double averagePurchaseRate = 0.0;

    bool operator==(const StockRow &) const = default;
};
