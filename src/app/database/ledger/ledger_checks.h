#pragma once

#include "database/sqlite/executor.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// Refusals of the ledger that come before anything is written; each throws LedgerError.
namespace ledger {

// Two decimals as the messages show amounts and quantities; beyond 10^15 in a short exponent form, so
// a message never carries hundreds of digits.
QString twoDecimals(double value);
// The product's name, or "Product" when the row or its name is missing.
QString productName(Executor &executor, std::int64_t productId);
bool rowExists(Executor &executor, const char *table, std::int64_t id);

// Refuses a value that is not a finite number (of at least 0).
void requireFinite(double value, const QString &what);
void requireNonNegative(double value, const QString &what);
// Refuses an amount the ledger computed when it overflowed ("The line total is too large to record").
void requireRecordable(double value, const QString &what);
// Refuses a date that is not a valid day from 1 Jan 2000 to 31 Dec 2100.
void requireBillDate(const QDateTime &date, const QString &what);

// Stock is a sum of reals: 10 − 6.4 leaves 3.5999999999999996 of a product whose screens show 3.60.
// A quantity counts as covered when it exceeds what is there by at most one part in 10^9 of the larger
// of the two (and of 1).
double stockTolerance(double a, double b);
bool exceedsStock(double requested, double available);

// One line of a bill as the checks see it.
struct LineFigures
{
    std::int64_t productId = 0;
    double quantity = 0.0;
    double unitQty = 0.0;
    double kgPerUnit = 0.0;
    double rate = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
};

// A bill as the checks see it: what it is called, its party, date, amounts and lines.
struct BillFigures
{
    QString kind;                     // "sale" or "purchase"
    QString rateName;                 // "selling rate" or "purchase rate"
    QString lineTotalName;            // "total amount" or "total cost"
    const char *partyTable = nullptr; // "customers" or "vendors"
    QString partyName;                // "Buyer" or "Seller"
    std::int64_t partyId = 0;
    QDateTime date;
    std::vector<std::pair<double, QString>> amounts; // finite: subtotal, discount, …
    double paidAmount = 0.0;
    std::vector<LineFigures> lines;
};

// Lines present and sound, products and party existing, amounts finite, paid amount not negative and
// the date within the ledger's range.
void validateBill(Executor &executor, const BillFigures &bill);

} // namespace ledger
