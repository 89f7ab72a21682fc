/*
 * Prints listing rows field by field in braces, so a failed comparison shows which value differs.
 * It includes the Qt printers for the string fields.
 */
#pragma once

#include "models/party_summary.h"
#include "models/product_history_row.h"
#include "models/product_party_row.h"
#include "support/qt_printers.h"

#include <ostream>

// Readable failure messages for the listing rows tests compare (found by GoogleTest through ADL).
inline void PrintTo(const PartySummary &row, std::ostream *os)
{
    *os << "{id " << row.id << ", total " << row.total << ", paid " << row.paid << ", pending " << row.pending
        << '}';
}

// The name is cut to 40 characters, and a missing last date prints as none.
inline void PrintTo(const ProductPartyRow &row, std::ostream *os)
{
    *os << "{party " << row.partyId << ' ' << row.name.left(40).toStdString() << ", phone "
        << row.phone.toStdString() << ", quantity " << row.totalQuantity << ", rate " << row.averageRate
        << ", last " << row.lastDate.value_or(QStringLiteral("none")).toStdString() << ", lines "
        << row.transactions << '}';
}

// Bill amounts print as total/paid/balance, followed by quantity and unit, with unitQty x
// kgPerUnit in parentheses.
inline void PrintTo(const ProductHistoryRow &row, std::ostream *os)
{
    *os << '{' << row.date.toStdString() << ", bill " << row.billTotal << '/' << row.paid << '/'
        << row.balance << ' ' << row.status.toStdString() << ", " << row.quantity << ' '
        << row.unit.toStdString() << " (" << row.unitQty << 'x' << row.kgPerUnit << ") at " << row.rate
        << " = " << row.lineTotal << '}';
}
