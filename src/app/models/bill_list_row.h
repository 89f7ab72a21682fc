#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One sale or purchase as the bill lists show it.
struct BillListRow final
{
    std::int64_t id = 0;
    QString invoiceNumber{};
    QString date{};                   // as stored
    std::optional<QString> partyName; // absent when no party record has the bill's party id
    std::int64_t itemCount = 0;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
    double balanceAmount = 0.0;
    QString paymentStatus{};

    bool operator==(const BillListRow &) const = default;
};
