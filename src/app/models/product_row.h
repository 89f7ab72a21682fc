#pragma once

#include <QString>

#include <cstdint>

// A product as the catalogue and the seller form list it. The record itself, for the product dialog,
// comes from ProductController::findProduct.
struct ProductRow final
{
    std::int64_t id = 0;
    QString sku{};
    QString name{};
    QString unit{};
    double defaultSellingPrice = 0.0;
    double minimumStockLevel = 0.0;
    bool isActive = true;

    bool operator==(const ProductRow &) const = default;
};
