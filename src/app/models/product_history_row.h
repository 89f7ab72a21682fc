#pragma once

#include <QString>

// One line of a product on a bill of one buyer or seller, with the bill's figures.
struct ProductHistoryRow final
{
    QString date{}; // the bill's date-time text
    double billTotal = 0.0;
    double paid = 0.0;
    double balance = 0.0;
    QString status{}; // the bill's payment status
    double quantity = 0.0;
    QString unit{};
    double unitQty = 0.0;
    double kgPerUnit = 0.0;
    double rate = 0.0;      // purchase or selling rate
    double lineTotal = 0.0; // the line's total cost or total amount

    bool operator==(const ProductHistoryRow &) const = default;
};
