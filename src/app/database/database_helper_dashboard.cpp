#include "database/database_helper.h"

#include "core/clock.h"
#include "models/model_parsing.h"

namespace {

double sumOf(DatabaseHelper &db, const QString &sql, const std::vector<Value> &args = {})
{
    const Rows rows = db.rawQuery(sql, args);
    return rows.empty() ? 0.0 : asDouble(rows.front().value(u"total"));
}

// One bill line as the recent list shows it, for purchases (bill b, line i, party t) or sales.
QString recentLines(const char *type, const char *bills, const char *dateColumn, const char *lines,
                    const char *billColumn, const char *parties, const char *partyColumn)
{
    return QStringLiteral(
               "SELECT b.%3 AS date, '%1' AS type, t.name AS party, pr.name AS product, "
               "i.quantity || ' ' || UPPER(pr.unit) || ' (' || i.unit_qty || 'x' || i.kg_per_unit || ')' "
               "AS quantity, b.total_amount AS amount, b.payment_status AS status, "
               "b.invoice_number AS invoice_number, b.payment_method AS payment_method, b.id AS id, "
               "i.id AS line_id "
               "FROM %2 b JOIN %6 t ON t.id = b.%7 JOIN %4 i ON i.%5 = b.id "
               "JOIN products pr ON pr.id = i.product_id WHERE pr.is_active = 1")
        .arg(QLatin1String(type), QLatin1String(bills), QLatin1String(dateColumn), QLatin1String(lines),
             QLatin1String(billColumn), QLatin1String(parties), QLatin1String(partyColumn));
}

// The newest bills of one kind that have a listed line. CROSS JOIN keeps the bills as the outer loop, so
// the date index is read backwards and the search stops after ten bills.
QString newestBills(const char *bills, const char *dateColumn, const char *lines, const char *billColumn,
                    const char *parties, const char *partyColumn)
{
    return QStringLiteral("SELECT b.id FROM %1 b CROSS JOIN %5 t ON t.id = b.%6 "
                          "WHERE EXISTS (SELECT 1 FROM %3 i JOIN products pr ON pr.id = i.product_id "
                          "WHERE i.%4 = b.id AND pr.is_active = 1) "
                          "ORDER BY b.%2 DESC, b.id DESC LIMIT 10")
        .arg(QLatin1String(bills), QLatin1String(dateColumn), QLatin1String(lines), QLatin1String(billColumn),
             QLatin1String(parties), QLatin1String(partyColumn));
}

} // namespace

double DatabaseHelper::getDashboardSales(const QString &start, const QString &end)
{
    return sumOf(*this,
                 QStringLiteral(
                     "SELECT SUM(total_amount) AS total FROM sales WHERE sale_date >= ? AND sale_date <= ?"),
                 {start, end});
}

double DatabaseHelper::getDashboardPurchases(const QString &start, const QString &end)
{
    return sumOf(*this,
                 QStringLiteral("SELECT SUM(total_amount) AS total FROM purchases "
                                "WHERE purchase_date >= ? AND purchase_date <= ?"),
                 {start, end});
}

double DatabaseHelper::getDashboardProfit(const QString &start, const QString &end)
{
    return sumOf(
        *this,
        QStringLiteral("SELECT SUM(si.profit) AS total FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                       "WHERE s.sale_date >= ? AND s.sale_date <= ?"),
        {start, end});
}

double DatabaseHelper::getDashboardStockValue()
{
    // Read through idx_stock_batches_value: only the batches holding stock, in id order as a table scan.
    return sumOf(*this, QStringLiteral("SELECT SUM(remaining_quantity * purchase_rate) AS total "
                                       "FROM stock_batches INDEXED BY idx_stock_batches_value "
                                       "WHERE remaining_quantity > 0 AND is_active = 1"));
}

Rows DatabaseHelper::getDashboardChartData(const QString &start, const QString &end)
{
    return rawQuery(
        QStringLiteral("SELECT t_date, SUM(p_total) AS p_total, SUM(s_total) AS s_total FROM ("
                       "SELECT date(purchase_date) AS t_date, SUM(total_amount) AS p_total, "
                       "0.0 AS s_total FROM purchases WHERE purchase_date >= ? AND purchase_date <= ? "
                       "GROUP BY date(purchase_date) "
                       "UNION ALL "
                       "SELECT date(sale_date) AS t_date, 0.0 AS p_total, SUM(total_amount) AS s_total "
                       "FROM sales WHERE sale_date >= ? AND sale_date <= ? GROUP BY date(sale_date)"
                       ") GROUP BY t_date ORDER BY t_date ASC"),
        {start, end, start, end});
}

Rows DatabaseHelper::getDashboardSellerPending()
{
    return rawQuery(QStringLiteral("SELECT v.name AS name, SUM(p.balance_amount) AS amount FROM purchases p "
                                   "JOIN vendors v ON v.id = p.vendor_id "
                                   "WHERE p.balance_amount > 0 AND v.is_active = 1 "
                                   "GROUP BY v.id, v.name ORDER BY amount DESC, v.id ASC"));
}

Rows DatabaseHelper::getDashboardRecentTransactions()
{
    // Every row of a bill shares its date, so the ten newest rows lie among the ten newest bills of each
    // kind; only those bills are joined with their lines. Ties keep a fixed order: sales before
    // purchases, the later bill first, lines in bill order.
    static const QString sql =
        QStringLiteral("WITH recent_purchases AS (%1), recent_sales AS (%2) "
                       "SELECT date, type, party, product, quantity, amount, status, invoice_number, "
                       "payment_method, id FROM (%3 AND b.id IN (SELECT id FROM recent_purchases) UNION ALL "
                       "%4 AND b.id IN (SELECT id FROM recent_sales)) "
                       "ORDER BY date DESC, type DESC, id DESC, line_id ASC LIMIT 10")
            .arg(newestBills("purchases", "purchase_date", "purchase_items", "purchase_id", "vendors",
                             "vendor_id"),
                 newestBills("sales", "sale_date", "sale_items", "sale_id", "customers", "customer_id"),
                 recentLines("Purchase", "purchases", "purchase_date", "purchase_items", "purchase_id",
                             "vendors", "vendor_id"),
                 recentLines("Sale", "sales", "sale_date", "sale_items", "sale_id", "customers",
                             "customer_id"));
    return rawQuery(sql);
}

std::int64_t DatabaseHelper::getLowStockCount()
{
    // Batches at exactly zero add nothing to a product's total, so only those holding stock are joined
    // (idx_stock_batches_stock); a product without any counts with 0.
    const Rows rows = rawQuery(QStringLiteral(
        "SELECT COUNT(*) AS total FROM (SELECT p.id FROM products p "
        "LEFT JOIN stock_batches b ON b.product_id = p.id AND b.is_active = 1 AND b.remaining_quantity <> 0 "
        "WHERE p.is_active = 1 GROUP BY p.id "
        "HAVING COALESCE(SUM(b.remaining_quantity), 0) <= p.minimum_stock_level)"));
    return rows.empty() ? 0 : asInt(rows.front().value(u"total"));
}

std::int64_t DatabaseHelper::getDashboardOverdueSalesCount()
{
    // A sale is overdue once 30 days have passed since its day by the local clock: its date (stored as
    // local "yyyy-MM-ddTHH:mm:ss.zzz") falls before the day 30 days back, which as text is the same as
    // sale_date < that day's "yyyy-MM-dd". Only the unpaid sales before it are read (idx_sales_overdue).
    const QString cutOff = nowLocal().date().addDays(-30).toString(QStringLiteral("yyyy-MM-dd"));
    const Rows rows = rawQuery(QStringLiteral("SELECT COUNT(*) AS total FROM sales "
                                              "WHERE balance_amount > 0 AND sale_date < ?"),
                               {cutOff});
    return rows.empty() ? 0 : asInt(rows.front().value(u"total"));
}
