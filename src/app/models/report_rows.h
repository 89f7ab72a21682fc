#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One sold line with its sale, as the profit report shows it.
struct SoldLineRow final
{
    std::int64_t id = 0; // the sale line's
    QString invoiceNumber{};
    QString saleDate{};                  // as stored
    std::optional<QString> customerName; // absent when no buyer record has the sale's buyer id
    std::optional<QString> productName;  // absent when no product record has the line's product id
    double quantity = 0.0;
    QString unit{};
    double totalAmount = 0.0;
    double totalCost = 0.0;
    double profit = 0.0;

    bool operator==(const SoldLineRow &) const = default;
};

// Number and sums of bills; of sold lines, `total`, `paid` and `balance` are the lines' sales value, cost
// and profit.
struct ReportSums final
{
    std::int64_t count = 0;
    double total = 0.0;
    double paid = 0.0;
    double balance = 0.0;
};

// One row of the edit log with the record it is about.
struct EditLogRow final
{
    std::int64_t id = 0;
    QString createdAt{}; // as stored
    QString userName{};
    QString action{};
    QString module{};
    QString referenceType{}; // empty when the row names no record
    std::int64_t referenceId = 0;
    QString description{};

    bool operator==(const EditLogRow &) const = default;
};
