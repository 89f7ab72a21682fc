#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One payment as the payments ledger lists it, with its party and bill.
struct PaymentLedgerRow final
{
    std::int64_t id = 0;
    QString referenceType{};
    std::int64_t referenceId = 0;
    QString paymentType{};
    double amount = 0.0;
    QString paymentMethod{}; // empty when absent
    QString paymentDate{};   // as stored
    QString referenceNumber{};
    std::optional<QString> partyName;  // absent when the bill or its party is gone
    std::optional<QString> invoiceRef; // absent when the bill is gone

    // Money coming in: a "receipt" in any letter case, or else a payment against a sale.
    bool isInflow() const;

    bool operator==(const PaymentLedgerRow &) const = default;
};
