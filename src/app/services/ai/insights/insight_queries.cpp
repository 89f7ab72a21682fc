/*
 * Holds the SQL text of the insight reads and the functions that run it and map result rows into
 * plain structs. Each function binds its dates as positional parameters and reads columns by their
 * alias. Several queries read trigger-kept summary tables named by the listing headers instead of
 * the raw bills. catalogue exposes the same SQL strings with sample arguments, so a plan check
 * covers the very text the runners execute.
 */
#include "services/ai/insights/insight_queries.h"

#include "database/bill_listing_index.h"
#include "database/database_helper.h"
#include "database/payment_listing_index.h"
#include "models/model_parsing.h"

namespace insight_queries {
namespace {

// Sale lines of a period: CROSS JOIN keeps the sales as the outer loop, so the sales' date index gives
// the period's bills and each bill's lines are found by sale id (idx_sale_items_sale). Written the
// natural way (sale_items joined to sales, grouped by product) SQLite walks every sale line through
// the product index instead.
const QString kSoldQuantities = QStringLiteral("SELECT si.product_id AS product_id, SUM(si.quantity) AS qty "
                                               "FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id "
                                               "WHERE s.sale_date >= ? GROUP BY si.product_id");

// Products are grouped in the subquery first, so products is joined only for the grouped rows.
// Ties on revenue fall to name, then id, which keeps the top five stable.
const QString kTopProducts = QStringLiteral(
    "SELECT t.product_id AS product_id, p.name AS product_name, p.unit AS unit, t.total_qty AS total_qty, "
    "t.total_revenue AS total_revenue FROM ("
    "SELECT si.product_id AS product_id, SUM(si.quantity) AS total_qty, "
    "SUM(si.total_amount) AS total_revenue "
    "FROM sales s CROSS JOIN sale_items si ON si.sale_id = s.id "
    "WHERE s.sale_date >= ? GROUP BY si.product_id) t "
    "JOIN products p ON p.id = t.product_id "
    "ORDER BY t.total_revenue DESC, p.name ASC, p.id ASC LIMIT 5");

// Overdue: a balance above 0 and a date before the cut-off day, read from the partial indexes of unpaid
// bills (idx_sales_overdue, idx_purchases_overdue).
const QString kOverdueSalesTotals =
    QStringLiteral("SELECT COUNT(*) AS bills, COALESCE(SUM(s.balance_amount), 0) AS amount, "
                   "COUNT(DISTINCT c.id) AS parties FROM sales s JOIN customers c ON c.id = s.customer_id "
                   "WHERE s.balance_amount > 0 AND s.sale_date < ?");
// COALESCE turns an empty match into amount 0 while COUNT already gives 0. The inner join to
// vendors drops any bill whose vendor row is missing.
const QString kOverduePurchasesTotals =
    QStringLiteral("SELECT COUNT(*) AS bills, COALESCE(SUM(p.balance_amount), 0) AS amount, "
                   "COUNT(DISTINCT v.id) AS parties FROM purchases p JOIN vendors v ON v.id = p.vendor_id "
                   "WHERE p.balance_amount > 0 AND p.purchase_date < ?");
// The first placeholder is the current time for the age and the second is the cut-off, so callers
// must bind them in that order. CAST truncates: an age of 31.4 days reads as 31.
const QString kOverdueSalesExamples = QStringLiteral(
    "SELECT s.invoice_number AS invoice_number, c.name AS customer_name, s.balance_amount AS balance_amount, "
    "s.sale_date AS sale_date, CAST(julianday(?) - julianday(s.sale_date) AS INTEGER) AS days_old "
    "FROM sales s JOIN customers c ON c.id = s.customer_id "
    "WHERE s.balance_amount > 0 AND s.sale_date < ? "
    "ORDER BY s.balance_amount DESC, s.sale_date ASC, s.id ASC LIMIT 5");
// Same shape and parameter order as the sales examples, with vendors in place of customers.
const QString kOverduePurchaseExamples = QStringLiteral(
    "SELECT p.invoice_number AS invoice_number, v.name AS vendor_name, p.balance_amount AS balance_amount, "
    "p.purchase_date AS purchase_date, "
    "CAST(julianday(?) - julianday(p.purchase_date) AS INTEGER) AS days_old "
    "FROM purchases p JOIN vendors v ON v.id = p.vendor_id "
    "WHERE p.balance_amount > 0 AND p.purchase_date < ? "
    "ORDER BY p.balance_amount DESC, p.purchase_date ASC, p.id ASC LIMIT 5");
// Grouping by id as well as name keeps two customers with the same name apart.
const QString kOverdueBuyers =
    QStringLiteral("SELECT c.name AS name, SUM(s.balance_amount) AS amount, COUNT(*) AS bills "
                   "FROM sales s JOIN customers c ON c.id = s.customer_id "
                   "WHERE s.balance_amount > 0 AND s.sale_date < ? "
                   "GROUP BY c.id, c.name ORDER BY amount DESC, c.name ASC, c.id ASC LIMIT 5");

// Only positive balances count, so an overpaid bill never lowers the total.
const QString kReceivables =
    QStringLiteral("SELECT COALESCE(SUM(balance_amount), 0) AS total FROM sales WHERE balance_amount > 0");
const QString kPayables = QStringLiteral(
    "SELECT COALESCE(SUM(balance_amount), 0) AS total FROM purchases WHERE balance_amount > 0");
// From the per-type totals the payment triggers keep, so the cash figure does not read every payment.
QString netCashSql()
{
    // Payment types other than 'Received' and 'Paid' add 0, and an empty table gives 0 through
    // COALESCE.
    return QStringLiteral("SELECT COALESCE(SUM(CASE payment_type WHEN 'Received' THEN amount WHEN 'Paid' "
                          "THEN -amount ELSE 0 END), 0) AS total FROM %1")
        .arg(QLatin1String(payment_listing::kTypeTotals));
}
const QString kSalesCountSince = QStringLiteral("SELECT COUNT(*) AS total FROM sales WHERE sale_date >= ?");
// date() folds every time of a day into one row. Days with no sales produce no row at all.
const QString kDailySales = QStringLiteral(
    "SELECT date(sale_date) AS s_date, SUM(total_amount) AS total FROM sales WHERE sale_date >= ? "
    "GROUP BY date(sale_date) ORDER BY s_date ASC");
// Only 'Sale' rows with at least one bill are ranked. Ties on amount fall to name, then id.
QString topCustomersSql()
{
    return QStringLiteral("SELECT c.id AS customer_id, c.name AS customer_name, t.bills AS orders_count, "
                          "t.total_amount AS total_spend FROM %1 t JOIN customers c ON c.id = t.party_id "
                          "WHERE t.kind = 'Sale' AND t.bills > 0 "
                          "ORDER BY t.total_amount DESC, c.name ASC, c.id ASC LIMIT 5")
        .arg(QLatin1String(bill_listing::kPartyTotals));
}
// The parameter is a "yyyy-MM" month key, not a day text.
QString monthSalesSql()
{
    return QStringLiteral(
               "SELECT COALESCE(SUM(total_amount), 0) AS total FROM %1 WHERE kind = 'Sale' AND month = ?")
        .arg(QLatin1String(bill_listing::kMonthCounts));
}

// This table holds only sale lines, so no kind filter is needed here.
QString monthProfitSql()
{
    return QStringLiteral("SELECT COALESCE(SUM(profit), 0) AS total FROM %1 WHERE month = ?")
        .arg(QLatin1String(bill_listing::kSaleLineMonthTotals));
}

// CROSS JOIN keeps purchases as the outer loop, for the same index reason given for sale lines.
// The inner joins drop lines whose product or category row is missing.
const QString kCategorySpending = QStringLiteral(
    "SELECT c.name AS category, SUM(pi.total_cost) AS total_cost "
    "FROM purchases pu CROSS JOIN purchase_items pi ON pi.purchase_id = pu.id "
    "JOIN products p ON p.id = pi.product_id JOIN categories c ON c.id = p.category_id "
    "WHERE pu.purchase_date >= ? GROUP BY c.id, c.name ORDER BY total_cost DESC, c.name ASC, c.id ASC");

// An empty result gives the all-zero defaults.
OverdueTotals totalsOf(const Rows &rows)
{
    if (rows.empty())
        return {};
    const Row &r = rows.front();
    return {asInt(r.value(u"bills")), asDouble(r.value(u"amount")), asInt(r.value(u"parties"))};
}

// Sales and purchases name their party and date columns differently, so the caller passes those
// names. days_old and balance_amount share one alias in both queries.
std::vector<OverdueBill> billsOf(const Rows &rows, QStringView partyColumn, QStringView dateColumn)
{
    std::vector<OverdueBill> bills;
    for (const Row &r : rows)
        bills.push_back({asString(r.value(u"invoice_number")), asString(r.value(partyColumn)),
                         asDouble(r.value(u"balance_amount")), asString(r.value(dateColumn)),
                         asInt(r.value(u"days_old"))});
    return bills;
}

// Reads the column aliased "total". No row gives 0.0, so every caller must alias its single figure
// "total".
double single(DatabaseHelper &db, const QString &sql, const std::vector<Value> &args = {})
{
    const Rows rows = db.rawQuery(sql, args);
    return rows.empty() ? 0.0 : asDouble(rows.front().value(u"total"));
}

} // namespace

// The sample values only fix the type and count of each query's arguments. The day text also
// stands in for the cut-off and the month key texts.
std::vector<PlannedQuery> catalogue()
{
    const Value day = QStringLiteral("2026-01-01");
    const Value now = QStringLiteral("2026-02-01T10:00:00.000");
    return {
        {QStringLiteral("soldQuantitiesSince"), kSoldQuantities, {day}},
        {QStringLiteral("topProductsSince"), kTopProducts, {day}},
        {QStringLiteral("overdueSalesTotals"), kOverdueSalesTotals, {day}},
        {QStringLiteral("overduePurchasesTotals"), kOverduePurchasesTotals, {day}},
        {QStringLiteral("overdueSalesExamples"), kOverdueSalesExamples, {now, day}},
        {QStringLiteral("overduePurchaseExamples"), kOverduePurchaseExamples, {now, day}},
        {QStringLiteral("overdueBuyers"), kOverdueBuyers, {day}},
        {QStringLiteral("receivables"), kReceivables, {}},
        {QStringLiteral("payables"), kPayables, {}},
        {QStringLiteral("netCash"), netCashSql(), {}},
        {QStringLiteral("salesCountSince"), kSalesCountSince, {day}},
        {QStringLiteral("dailySalesSince"), kDailySales, {day}},
        {QStringLiteral("topCustomers"), topCustomersSql(), {}},
        {QStringLiteral("categorySpendingSince"), kCategorySpending, {day}},
        {QStringLiteral("wholeMonthSales"), monthSalesSql(), {QStringLiteral("2026-01")}},
        {QStringLiteral("wholeMonthProfit"), monthProfitSql(), {QStringLiteral("2026-01")}},
    };
}

// GROUP BY yields one row per product, so assignment never overwrites. Products with no sales in
// the period are absent from the map.
std::unordered_map<std::int64_t, double> soldQuantitiesSince(DatabaseHelper &db, const QString &fromDay)
{
    std::unordered_map<std::int64_t, double> sold;
    for (const Row &r : db.rawQuery(kSoldQuantities, {fromDay}))
        sold[asInt(r.value(u"product_id"))] = asDouble(r.value(u"qty"));
    return sold;
}

// One aggregate row, or zeros through totalsOf if nothing is returned.
OverdueTotals overdueSalesTotals(DatabaseHelper &db, const QString &cutOff)
{
    return totalsOf(db.rawQuery(kOverdueSalesTotals, {cutOff}));
}

OverdueTotals overduePurchasesTotals(DatabaseHelper &db, const QString &cutOff)
{
    return totalsOf(db.rawQuery(kOverduePurchasesTotals, {cutOff}));
}

std::vector<OverdueBill> overdueSalesExamples(DatabaseHelper &db, const QString &cutOff, const QString &now)
{
    // Arguments go in placeholder order: now first for the age, then the cut-off.
    return billsOf(db.rawQuery(kOverdueSalesExamples, {now, cutOff}), u"customer_name", u"sale_date");
}

std::vector<OverdueBill> overduePurchaseExamples(DatabaseHelper &db, const QString &cutOff,
                                                 const QString &now)
{
    return billsOf(db.rawQuery(kOverduePurchaseExamples, {now, cutOff}), u"vendor_name", u"purchase_date");
}

std::vector<OverdueBuyer> overdueBuyers(DatabaseHelper &db, const QString &cutOff)
{
    std::vector<OverdueBuyer> buyers;
    for (const Row &r : db.rawQuery(kOverdueBuyers, {cutOff}))
        buyers.push_back(
            {asString(r.value(u"name")), asDouble(r.value(u"amount")), asInt(r.value(u"bills"))});
    return buyers;
}

double receivables(DatabaseHelper &db)
{
    return single(db, kReceivables);
}

double payables(DatabaseHelper &db)
{
    return single(db, kPayables);
}

double netCash(DatabaseHelper &db)
{
    return single(db, netCashSql());
}

// No row gives 0.
std::int64_t salesCountSince(DatabaseHelper &db, const QString &fromDay)
{
    const Rows rows = db.rawQuery(kSalesCountSince, {fromDay});
    return rows.empty() ? 0 : asInt(rows.front().value(u"total"));
}

std::vector<DailyTotal> dailySalesSince(DatabaseHelper &db, const QString &fromDay)
{
    std::vector<DailyTotal> days;
    for (const Row &r : db.rawQuery(kDailySales, {fromDay}))
        days.push_back({asString(r.value(u"s_date")), asDouble(r.value(u"total"))});
    return days;
}

std::vector<TopProduct> topProductsSince(DatabaseHelper &db, const QString &fromDay)
{
    std::vector<TopProduct> products;
    for (const Row &r : db.rawQuery(kTopProducts, {fromDay}))
        products.push_back({asInt(r.value(u"product_id")), asString(r.value(u"product_name")),
                            asString(r.value(u"unit")), asDouble(r.value(u"total_qty")),
                            asDouble(r.value(u"total_revenue"))});
    return products;
}

std::vector<TopCustomer> topCustomers(DatabaseHelper &db)
{
    std::vector<TopCustomer> customers;
    for (const Row &r : db.rawQuery(topCustomersSql()))
        customers.push_back({asInt(r.value(u"customer_id")), asString(r.value(u"customer_name")),
                             asInt(r.value(u"orders_count")), asDouble(r.value(u"total_spend"))});
    return customers;
}

// Two single-total queries on the month key. A month with no rows gives 0 sales and 0 profit.
MonthFigures wholeMonthFigures(DatabaseHelper &db, const QString &month)
{
    return {single(db, monthSalesSql(), {month}), single(db, monthProfitSql(), {month})};
}

// Rows keep the query's order: largest cost first, then category name, then id.
std::vector<CategorySpend> categorySpendingSince(DatabaseHelper &db, const QString &fromDay)
{
    std::vector<CategorySpend> rows;
    for (const Row &r : db.rawQuery(kCategorySpending, {fromDay}))
        rows.push_back({asString(r.value(u"category")), asDouble(r.value(u"total_cost"))});
    return rows;
}

} // namespace insight_queries
