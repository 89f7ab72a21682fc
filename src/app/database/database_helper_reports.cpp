#include "database/database_helper.h"

#include "database/bill_listing_index.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <algorithm>

namespace {

using sql_text::Where;

// The lines whose sale's invoice number (through its trigram index from three characters on), buyer's
// name or product's name holds the text, tested on each line along the date order ("+" keeps the planner
// from fetching every match and sorting them).
Where soldLinesWhere(const QString &search)
{
    Where w;
    if (search.isEmpty())
        return w;
    const QString plus = QStringLiteral("+");
    const QString like = sql_text::containsPattern(search);
    const QString phrase = bill_listing::invoicePhrase(search);
    const QString invoice =
        phrase.isEmpty() ? QStringLiteral("SELECT id FROM sales WHERE invoice_number LIKE ? ESCAPE '\\'")
                         : QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?")
                               .arg(QLatin1String(bill_listing::kSalesInvoiceSearch));
    w.add(QStringLiteral("(%1i.sale_id IN (%2) OR %1i.sale_id IN (SELECT id FROM sales WHERE customer_id IN "
                         "(SELECT id FROM customers WHERE name LIKE ? ESCAPE '\\')) OR %1i.product_id IN "
                         "(SELECT id FROM products WHERE name LIKE ? ESCAPE '\\'))")
              .arg(plus, invoice),
          {phrase.isEmpty() ? Value(like) : Value(phrase), like, like});
    return w;
}

std::optional<QString> optionalText(const Value &v)
{
    if (isNull(v))
        return std::nullopt;
    return asString(v);
}

// The rows of a window read in list order (in reverse when read from the oldest end).
std::vector<SoldLineRow> readSoldLines(Statement &stmt, std::int64_t limit, bool fromOldest)
{
    std::vector<SoldLineRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    while (stmt.step()) {
        rows.push_back(SoldLineRow{.id = asInt(stmt.column(0)),
                                   .invoiceNumber = asString(stmt.column(1)),
                                   .saleDate = asString(stmt.column(2)),
                                   .customerName = optionalText(stmt.column(3)),
                                   .productName = optionalText(stmt.column(4)),
                                   .quantity = asDouble(stmt.column(5)),
                                   .unit = asString(stmt.column(6)),
                                   .totalAmount = asDouble(stmt.column(7)),
                                   .totalCost = asDouble(stmt.column(8)),
                                   .profit = asDouble(stmt.column(9))});
    }
    if (fromOldest)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

ReportSums sumsOf(Statement &stmt)
{
    if (!stmt.step())
        return {};
    return {asInt(stmt.column(0)), asDouble(stmt.column(1)), asDouble(stmt.column(2)),
            asDouble(stmt.column(3))};
}

// Who, what and the change, and the record named as "Type-id".
Where editLogWhere(const QString &search)
{
    Where w;
    if (search.isEmpty())
        return w;
    const QString like = sql_text::containsPattern(search);
    w.add(QStringLiteral("(a.description LIKE ?1 ESCAPE '\\' OR a.action LIKE ?1 ESCAPE '\\' OR a.module "
                         "LIKE ?1 ESCAPE '\\' OR COALESCE(u.full_name, '') LIKE ?1 ESCAPE '\\' OR "
                         "COALESCE(u.username, '') LIKE ?1 ESCAPE '\\' OR "
                         "COALESCE(a.reference_type || '-' || a.reference_id, '') LIKE ?1 ESCAPE '\\')"),
          {like});
    return w;
}

} // namespace

ReportSums DatabaseHelper::getSoldLineSums(const QString &search)
{
    if (search.isEmpty()) {
        Statement stmt = database().prepare(QStringLiteral(
            "SELECT COALESCE(SUM(lines), 0), COALESCE(SUM(total_amount), 0), COALESCE(SUM(total_cost), 0), "
            "COALESCE(SUM(profit), 0) FROM sale_line_month_totals"));
        return sumsOf(stmt);
    }
    // The lines of the matching buyers and of the matching products from the totals the triggers keep,
    // less the lines counted twice (a matching product sold to a matching buyer), and the lines of the
    // sales whose invoice numbers match that neither holds.
    const QString like = sql_text::containsPattern(search);
    const QString phrase = bill_listing::invoicePhrase(search);
    const QString buyers = QStringLiteral("(SELECT id FROM customers WHERE name LIKE ?1 ESCAPE '\\')");
    const QString products = QStringLiteral("(SELECT id FROM products WHERE name LIKE ?1 ESCAPE '\\')");
    const QString sums =
        QStringLiteral("COUNT(*), COALESCE(SUM(i.total_amount), 0), COALESCE(SUM(i.total_cost), 0), "
                       "COALESCE(SUM(i.profit), 0)");
    const auto read = [&](const QString &sql, std::vector<Value> params) {
        Statement stmt = database().prepare(sql);
        stmt.bindAll(params);
        return sumsOf(stmt);
    };
    const auto kept = [&](const char *table, const char *key, const QString &matching) {
        return read(
            QStringLiteral("SELECT COALESCE(SUM(lines), 0), COALESCE(SUM(total_amount), 0), "
                           "COALESCE(SUM(total_cost), 0), COALESCE(SUM(profit), 0) FROM %1 WHERE %2 IN %3")
                .arg(QLatin1String(table), QLatin1String(key), matching),
            {like});
    };
    const ReportSums byBuyer = kept(bill_listing::kSaleLineCustomerTotals, "customer_id", buyers);
    const ReportSums byProduct = kept(bill_listing::kSaleLineProductTotals, "product_id", products);
    ReportSums both;
    if (byBuyer.count > 0 && byProduct.count > 0) {
        // Read from the side with fewer lines.
        const QString from = byProduct.count <= byBuyer.count
                                 ? QStringLiteral("sale_items i CROSS JOIN sales s ON s.id = i.sale_id WHERE "
                                                  "i.product_id IN %1 AND s.customer_id IN %2")
                                 : QStringLiteral("sales s CROSS JOIN sale_items i ON i.sale_id = s.id WHERE "
                                                  "s.customer_id IN %2 AND i.product_id IN %1");
        both = read(QStringLiteral("SELECT %1 FROM ").arg(sums) + from.arg(products, buyers), {like});
    }
    const QString invoice =
        phrase.isEmpty() ? QStringLiteral("SELECT id FROM sales WHERE invoice_number LIKE ?1 ESCAPE '\\'")
                         : QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?2")
                               .arg(QLatin1String(bill_listing::kSalesInvoiceSearch));
    const ReportSums byInvoice =
        read(QStringLiteral(
                 "SELECT %1 FROM sales s CROSS JOIN sale_items i ON i.sale_id = s.id WHERE s.id IN (%2) "
                 "AND COALESCE(s.customer_id, 0) NOT IN %3 AND COALESCE(i.product_id, 0) NOT IN %4")
                 .arg(sums, invoice, buyers, products),
             phrase.isEmpty() ? std::vector<Value>{like} : std::vector<Value>{like, phrase});
    return {byBuyer.count + byProduct.count - both.count + byInvoice.count,
            byBuyer.total + byProduct.total - both.total + byInvoice.total,
            byBuyer.paid + byProduct.paid - both.paid + byInvoice.paid,
            byBuyer.balance + byProduct.balance - both.balance + byInvoice.balance};
}

std::vector<SoldLineRow> DatabaseHelper::getSoldLinesWindow(const QString &search, std::int64_t offset,
                                                            std::int64_t limit, bool fromOldest,
                                                            std::int64_t matches)
{
    // Walking the sales newest first reads about (offset + limit) * lines / matches lines; gathering reads
    // the matches through their indexes and sorts them: few matches are gathered.
    const bool walk =
        search.isEmpty() || matches < 0 || matches * matches > (offset + limit) * getSoldLineSums({}).count;
    if (!walk) {
        // Gathering: every sale with a matching line gives at least one row, so the window lies in the
        // first offset + limit of them in list order; their lines are read and the matching ones kept. Tests
        // that find nothing are left out: with them the planner reads every gathered sale to join the
        // lists, where the buyer index alone gives what the order needs.
        const QString like = sql_text::containsPattern(search);
        const QString phrase = bill_listing::invoicePhrase(search);
        const bool invoices = phrase.isEmpty() || bill_listing::anyInvoiceHolds(
                                                      database(), bill_listing::kSalesInvoiceSearch, phrase);
        const QString invoice =
            phrase.isEmpty() ? QStringLiteral("SELECT id FROM sales WHERE invoice_number LIKE ?1 ESCAPE '\\'")
                             : QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?2")
                                   .arg(QLatin1String(bill_listing::kSalesInvoiceSearch));
        const QString products = QStringLiteral("(SELECT id FROM products WHERE name LIKE ?1 ESCAPE '\\')");
        Statement anyProduct = database().prepare(
            QStringLiteral("SELECT 1 FROM products WHERE name LIKE ?1 ESCAPE '\\' LIMIT 1"));
        anyProduct.bindAll({like});
        const bool productLines = anyProduct.step();
        const QString matchingSale =
            QStringLiteral("(customer_id IN (SELECT id FROM customers WHERE name LIKE ?1 ESCAPE '\\')%1)")
                .arg(invoices ? QStringLiteral(" OR id IN (%1)").arg(invoice) : QString());
        const QString productSales =
            productLines ? QStringLiteral(" OR id IN (SELECT sale_id FROM sale_items WHERE product_id IN %1)")
                               .arg(products)
                         : QString();
        const QString direction = fromOldest ? QString() : QStringLiteral(" DESC");
        Statement stmt = database().prepare(
            QStringLiteral(
                "SELECT i.id, s.invoice_number, s.sale_date, c.name, p.name, i.quantity, i.unit, "
                "i.total_amount, "
                "i.total_cost, i.profit FROM (SELECT id, sale_date, %1 AS whole FROM sales WHERE %1%5 "
                "ORDER BY sale_date%3, id%3 LIMIT ?3) k "
                "CROSS JOIN sale_items i ON i.sale_id = k.id CROSS JOIN sales s ON s.id = k.id "
                "LEFT JOIN customers c ON c.id = s.customer_id LEFT JOIN products p ON p.id = i.product_id "
                "WHERE k.whole OR i.product_id IN %2 ORDER BY k.sale_date%3, k.id%3, i.id%4 LIMIT ?4 OFFSET "
                "?5")
                .arg(matchingSale, products, direction, fromOldest ? QStringLiteral(" DESC") : QString(),
                     productSales));
        stmt.bindAll({like, phrase.isEmpty() ? Value(like) : Value(phrase), offset + limit, limit, offset});
        return readSoldLines(stmt, limit, fromOldest);
    }
    Where w = soldLinesWhere(search);
    if (search.isEmpty() && offset > 0) {
        // Far down the report, the months and then the days before the window are skipped by their counts.
        std::vector<std::pair<QString, std::int64_t>> months;
        Statement counts =
            database().prepare(QStringLiteral("SELECT month, lines FROM sale_line_month_totals"));
        while (counts.step())
            months.emplace_back(asString(counts.column(0)), asInt(counts.column(1)));
        bill_listing::MonthSkip skip = bill_listing::skipMonths(std::move(months), offset, fromOldest);
        // Then the whole days before the window in the month it starts in.
        Statement days = database().prepare(
            QStringLiteral("SELECT day, lines FROM sale_line_day_totals%1 ORDER BY day%2 LIMIT 62")
                .arg(skip.bound.isEmpty() ? QString()
                                          : (fromOldest ? QStringLiteral(" WHERE day >= ?")
                                                        : QStringLiteral(" WHERE day < ?")),
                     fromOldest ? QString() : QStringLiteral(" DESC")));
        if (!skip.bound.isEmpty())
            days.bindAll({skip.bound});
        std::vector<std::pair<QString, std::int64_t>> dayCounts;
        while (days.step())
            dayCounts.emplace_back(asString(days.column(0)), asInt(days.column(1)));
        const bill_listing::MonthSkip daySkip =
            bill_listing::skipMonths(std::move(dayCounts), skip.offset, fromOldest, 10);
        if (!daySkip.bound.isEmpty())
            skip = daySkip;
        if (!skip.bound.isEmpty()) {
            w.add(fromOldest ? QStringLiteral("s.sale_date >= ?") : QStringLiteral("s.sale_date < ?"),
                  {skip.bound});
            offset = skip.offset;
        }
    }
    w.params.emplace_back(limit);
    w.params.emplace_back(offset);
    const QString order = fromOldest ? QStringLiteral(" ORDER BY s.sale_date, s.id, i.id DESC")
                                     : QStringLiteral(" ORDER BY s.sale_date DESC, s.id DESC, i.id");
    const QString columns = QStringLiteral(
        "SELECT i.id, s.invoice_number, s.sale_date, c.name, p.name, i.quantity, i.unit, i.total_amount, "
        "i.total_cost, i.profit FROM %1 LEFT JOIN customers c ON c.id = s.customer_id LEFT JOIN products p "
        "ON p.id = i.product_id");
    // The sales are the outer loop in date order (CROSS JOIN keeps that order: given a literal limit the
    // planner would rather sort every line). Unsearched, the window is found in two indexes alone (the
    // sales by date and id, their lines by id) and only its own lines are read.
    Statement stmt = database().prepare(
        search.isEmpty()
            ? columns.arg(
                  QStringLiteral("(SELECT i.id AS id FROM sales s INDEXED BY idx_sales_period CROSS JOIN "
                                 "sale_items i INDEXED BY idx_sale_items_sale ON i.sale_id = s.id") +
                  w.text() + order +
                  QStringLiteral(" LIMIT ? OFFSET ?) w CROSS JOIN sale_items i ON i.id = w.id CROSS JOIN "
                                 "sales s ON s.id = i.sale_id")) +
                  order
            : columns.arg(QStringLiteral("sales s CROSS JOIN sale_items i ON i.sale_id = s.id")) + w.text() +
                  order + QStringLiteral(" LIMIT ? OFFSET ?"));
    stmt.bindAll(w.params);

    return readSoldLines(stmt, limit, fromOldest);
}

std::int64_t DatabaseHelper::countEditLog(const QString &search)
{
    const Where w = editLogWhere(search);
    Statement stmt = database().prepare(
        QStringLiteral("SELECT COUNT(*) FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id") + w.text());
    stmt.bindAll(w.params);
    return stmt.step() ? asInt(stmt.column(0)) : 0;
}

std::vector<EditLogRow> DatabaseHelper::getEditLogWindow(const QString &search, std::int64_t offset,
                                                         std::int64_t limit, bool fromOldest)
{
    Where w = editLogWhere(search);
    const int next = static_cast<int>(w.params.size());
    Statement stmt = database().prepare(
        QStringLiteral(
            "SELECT a.id, a.created_at, COALESCE(NULLIF(u.full_name, ''), u.username, 'User ' || a.user_id), "
            "a.action, a.module, COALESCE(a.reference_type, ''), COALESCE(a.reference_id, 0), a.description "
            "FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id") +
        w.text() + (fromOldest ? QStringLiteral(" ORDER BY a.id") : QStringLiteral(" ORDER BY a.id DESC")) +
        QStringLiteral(" LIMIT ?%1 OFFSET ?%2").arg(next + 1).arg(next + 2));
    w.params.emplace_back(limit);
    w.params.emplace_back(offset);
    stmt.bindAll(w.params);
    std::vector<EditLogRow> rows;
    while (stmt.step()) {
        rows.push_back(EditLogRow{.id = asInt(stmt.column(0)),
                                  .createdAt = asString(stmt.column(1)),
                                  .userName = asString(stmt.column(2)),
                                  .action = asString(stmt.column(3)),
                                  .module = asString(stmt.column(4)),
                                  .referenceType = asString(stmt.column(5)),
                                  .referenceId = asInt(stmt.column(6)),
                                  .description = asString(stmt.column(7))});
    }
    if (fromOldest)
        std::reverse(rows.begin(), rows.end());
    return rows;
}
