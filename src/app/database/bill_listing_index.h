#pragma once

#include "database/sqlite/executor.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// Derived tables that let the bill lists count and search five years of bills without reading them all:
// - bill_month_counts holds the number of bills and the sums of their totals, paid amounts and balances
//   per kind ("Sale", "Purchase"), month (the first seven characters of the bill date, "" when there is
//   none) and payment status ("" when there is none); bill_party_totals the same per kind and party
//   (0 when there is none), so a search by a party's name sums a row per matching party;
// - sale_line_month_totals holds the number of sale lines and the sums of their totals, costs and
//   profits per month of their sales, sale_line_day_totals per day; sale_line_customer_totals the same per
//   buyer of their sales and sale_line_product_totals per product (0 when there is none);
// - sales_invoice_search and purchases_invoice_search are trigram indexes of the invoice numbers, so a
//   search for a piece of a number reads the bills that hold it.
// Triggers on sales, purchases and sale lines keep them current (the sums by adding and taking away, so
// they may differ from a fresh sum in the last bits); they hold nothing that cannot be made again from the
// bills, and are made again on opening when they are missing or disagree with the bills.
namespace bill_listing {

inline constexpr const char *kMonthCounts = "bill_month_counts";
inline constexpr const char *kPartyTotals = "bill_party_totals";
inline constexpr const char *kSaleLineMonthTotals = "sale_line_month_totals";
inline constexpr const char *kSaleLineDayTotals = "sale_line_day_totals";
inline constexpr const char *kSaleLineCustomerTotals = "sale_line_customer_totals";
inline constexpr const char *kSaleLineProductTotals = "sale_line_product_totals";
inline constexpr const char *kSalesInvoiceSearch = "sales_invoice_search";
inline constexpr const char *kPurchasesInvoiceSearch = "purchases_invoice_search";

// True for the tables this file makes (the month counts and the search tables with their shadow tables).
bool isDerivedTable(const QString &name);

// Creates what is missing and rebuilds what is stale; on a store where all is in order it only reads.
void ensure(Executor &db);

// Fills the month counts and the search tables again from the bills.
void rebuild(Executor &db);

// An FTS5 phrase that finds the text anywhere in an invoice number, taken literally; empty when the
// text is too short for the trigram index (under three characters), where a LIKE scan must serve.
QString invoicePhrase(const QString &text);

// Whether any invoice number in `searchTable` (one of the two search tables) holds `phrase`.
bool anyInvoiceHolds(SqliteConnection &db, const char *searchTable, const QString &phrase);

// Where a window `offset` rows from the newest end (from the oldest end when `fromOldest`) starts, by
// whole months: `months` holds every month ("yyyy-MM", or whatever the first seven characters of odd
// dates are) with its number of rows, in any order. The months wholly before the window are skipped by
// their counts, so the window reads the dates below `bound` (from `bound` on, from the oldest end) and
// skips `offset` rows there. `bound` is empty when no month can be skipped. With `keyLength` 10 the keys
// are days ("yyyy-MM-dd").
struct MonthSkip
{
    QString bound;
    std::int64_t offset = 0;
};
MonthSkip skipMonths(std::vector<std::pair<QString, std::int64_t>> months, std::int64_t offset,
                     bool fromOldest, qsizetype keyLength = 7);

} // namespace bill_listing
