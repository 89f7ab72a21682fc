#pragma once

#include "database/sqlite/executor.h"

#include <QString>

// Derived tables that let the payments ledger count and search every payment without reading them all:
// - payment_method_counts holds the number of payments per method ("" when there is none), so the
//   ledger's count for all channels or a channel's methods is a sum over a handful of rows;
// - payment_day_flows holds each day's payments and their money in and out (in: a receipt or a payment
//   against a sale), so the ledger's day and month figures read a day's row and a month's rows;
// - payment_party_counts holds the number of payments per bill kind ("Sale", "Purchase", "" for any
//   other), party of the bill (0 when there is none or the bill is missing) and method, so a search by a
//   party's name counts a few rows per matching party;
// - payment_type_totals holds the number and the sum of the payments per payment type ("" when there is
//   none), so the cash received less the cash paid is a sum over a handful of rows;
// - payment_search is a trigram index of each payment's own texts (reference number and method), so a
//   search of three characters or more reads the payments that hold it. It holds no content of its own:
//   the texts are indexed as lower() gives them and matched case-sensitively, which finds exactly the
//   rows that LIKE finds (ASCII letters in either case, every other character as it is).
// Triggers on payments keep them current; they hold nothing that cannot be made again from the
// payments, and are made again on opening when they are missing or disagree with the payments.
namespace payment_listing {

inline constexpr const char *kMethodCounts = "payment_method_counts";
inline constexpr const char *kSearch = "payment_search";
inline constexpr const char *kDayFlows = "payment_day_flows";
inline constexpr const char *kPartyCounts = "payment_party_counts";
inline constexpr const char *kTypeTotals = "payment_type_totals";

// True for the tables this file makes (the method counts and the search table with its shadow tables).
bool isDerivedTable(const QString &name);

// Creates what is missing and rebuilds what is stale; on a store where all is in order it only reads.
void ensure(Executor &db);

// Fills the method counts and the search table again from the payments.
void rebuild(Executor &db);

// An FTS5 phrase that finds the text anywhere in a payment's own texts, taken literally (to be matched
// as lower(?)); empty when the text has fewer than three characters, where a LIKE scan must serve.
QString searchPhrase(const QString &text);

} // namespace payment_listing
