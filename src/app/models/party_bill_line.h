#pragma once

#include "core/value.h"

#include <QString>

#include <cstdint>

// One line of a buyer's sale or a seller's purchase with its product's name and the bill's figures.
struct PartyBillLine final
{
    QString date{}; // the bill's date-time text
    QString productName{};
    double unitQty = 0.0;
    double kgPerUnit = 0.0;
    double quantity = 0.0;
    QString unit{};
    double rate = 0.0;      // selling or purchase rate
    double lineTotal = 0.0; // the line's total amount or total cost
    std::int64_t lineId = 0;
    std::int64_t billId = 0;
    std::int64_t productId = 0;
    double paid = 0.0; // of the bill
    double balance = 0.0;
    QString status{};
    double billTotal = 0.0;

    // A row of getBuyerProductsBought.
    static PartyBillLine fromSaleRow(const Row &row);
    // A row of getVendorProductsSupplied.
    static PartyBillLine fromPurchaseRow(const Row &row);

    bool operator==(const PartyBillLine &) const = default;
};
