#pragma once

#include "core/value.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class DatabaseHelper;

// Every store query of the AI insights beyond the dashboard's. Dates are bound as parameters (local
// dates, see insight_period.h); text from the store is only ever read, never spliced into SQL. Whatever
// reads sale lines over a period is driven from the sales' date index (sales first, then their lines by
// sale id), never by walking every sale line.
namespace insight_queries {

// A query as run, with arguments of the right shape, for checking its plan.
struct PlannedQuery
{
    QString name;
    QString sql;
    std::vector<Value> args;
};
// Every query below with sample arguments.
std::vector<PlannedQuery> catalogue();

// Quantity sold per product in sales dated on or after `fromDay`.
std::unordered_map<std::int64_t, double> soldQuantitiesSince(DatabaseHelper &db, const QString &fromDay);

// Every overdue bill (balance above 0, dated before `cutOff`) counted and summed in one aggregate
// query, with the number of distinct parties.
struct OverdueTotals
{
    std::int64_t bills = 0;
    double amount = 0.0;
    std::int64_t parties = 0;
};
OverdueTotals overdueSalesTotals(DatabaseHelper &db, const QString &cutOff);
OverdueTotals overduePurchasesTotals(DatabaseHelper &db, const QString &cutOff);

struct OverdueBill
{
    QString invoiceNumber;
    QString partyName;
    double balance = 0.0;
    QString billDate;
    std::int64_t daysOld = 0;
};
// The five largest overdue balances (then the oldest, then the first entered); `now` gives the age.
std::vector<OverdueBill> overdueSalesExamples(DatabaseHelper &db, const QString &cutOff, const QString &now);
std::vector<OverdueBill> overduePurchaseExamples(DatabaseHelper &db, const QString &cutOff,
                                                 const QString &now);

struct OverdueBuyer
{
    QString name;
    double amount = 0.0;
    std::int64_t bills = 0;
};
// The five buyers owing the most on overdue bills (then by name).
std::vector<OverdueBuyer> overdueBuyers(DatabaseHelper &db, const QString &cutOff);

// Sum of balances above 0 of every sale or purchase.
double receivables(DatabaseHelper &db);
double payables(DatabaseHelper &db);
// Payments of type "Received" less those of type "Paid", over all payments.
double netCash(DatabaseHelper &db);
// Sales dated on or after `fromDay`.
std::int64_t salesCountSince(DatabaseHelper &db, const QString &fromDay);

struct DailyTotal
{
    QString day; // "yyyy-MM-dd"
    double total = 0.0;
};
std::vector<DailyTotal> dailySalesSince(DatabaseHelper &db, const QString &fromDay);

struct TopProduct
{
    std::int64_t productId = 0;
    QString name;
    QString unit;
    double quantity = 0.0;
    double revenue = 0.0;
};
std::vector<TopProduct> topProductsSince(DatabaseHelper &db, const QString &fromDay);

struct TopCustomer
{
    std::int64_t customerId = 0;
    QString name;
    std::int64_t orders = 0;
    double spend = 0.0;
};
// Over all time, from the per-party totals the triggers keep.
std::vector<TopCustomer> topCustomers(DatabaseHelper &db);

// The sales and their FIFO profit of one whole month ("yyyy-MM"), from the per-month totals the bill
// triggers keep: a past month costs a row or two whatever the length of the history.
struct MonthFigures
{
    double sales = 0.0;
    double profit = 0.0;
};
MonthFigures wholeMonthFigures(DatabaseHelper &db, const QString &month);

struct CategorySpend
{
    QString category;
    double totalCost = 0.0;
};
// Purchase lines of bills dated on or after `fromDay`, per category of their product, largest first.
std::vector<CategorySpend> categorySpendingSince(DatabaseHelper &db, const QString &fromDay);

} // namespace insight_queries
