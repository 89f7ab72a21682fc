#pragma once

#include "database/sqlite/executor.h"

#include <QString>

// Derived tables that let the bill lists count and search five years of bills without reading them all:
// - bill_month_counts holds the number of bills per kind ("Sale", "Purchase"), month (the first seven
//   characters of the bill date, "" when there is none) and payment status ("" when there is none);
// - sales_invoice_search and purchases_invoice_search are trigram indexes of the invoice numbers, so a
//   search for a piece of a number reads the bills that hold it.
// Triggers on sales and purchases keep them current; they hold nothing that cannot be made again from the
// bills, and are made again on opening when they are missing or disagree with the bills.
namespace bill_listing {

inline constexpr const char *kMonthCounts = "bill_month_counts";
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

} // namespace bill_listing
