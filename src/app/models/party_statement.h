#pragma once

#include "models/party_bill_line.h"
#include "models/party_payment.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A buyer's sales or a seller's purchases.
enum class BillType
{
    Sale,
    Purchase
};

// A party's bills added up in the store: what the statement's tiles and summaries show.
struct PartyStatementTotals final
{
    std::int64_t bills = 0;
    double total = 0.0;            // sum of the bills' totals
    double paid = 0.0;             // sum of their paid amounts
    double pending = 0.0;          // sum of their balances
    std::int64_t pendingBills = 0; // bills with a balance above 0

    bool operator==(const PartyStatementTotals &) const = default;
};

// Where a statement's next page starts: after this bill (newest first: date, then id).
struct BillCursor final
{
    QString date; // as stored
    std::int64_t id = 0;

    bool operator==(const BillCursor &) const = default;
};

// Where the next page of payments starts: after this payment (newest first: date, then id).
struct PaymentCursor final
{
    QString date; // as stored
    std::int64_t id = 0;

    bool operator==(const PaymentCursor &) const = default;
};

// One page of a statement's lines: whole bills, newest first; `next` is where the following page
// starts, none after the last bill.
struct PartyLinesPage final
{
    std::vector<PartyBillLine> lines;
    std::optional<BillCursor> next;
};

// A bill that still has a balance, as the invoice picker lists it.
struct PendingBill final
{
    std::int64_t id = 0;
    QString invoiceNumber{};
    QString date{}; // as stored
    double total = 0.0;
    double paid = 0.0;
    double balance = 0.0;

    bool operator==(const PendingBill &) const = default;
};

// One row of the edit log with the name of who made the change.
struct AuditLogRow final
{
    std::int64_t id = 0;
    QString createdAt{}; // as stored
    QString userName{};
    QString action{};
    QString module{};
    QString description{};

    bool operator==(const AuditLogRow &) const = default;
};
