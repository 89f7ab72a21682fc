#include "database/database_helper.h"

#include "database/bill_listing_index.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <algorithm>

namespace {

using sql_text::Where;

// The lines whose sale's invoice number (through its trigram index from three characters on), buyer's
// name or product's name holds the text.
Where soldLinesWhere(const QString &search, bool walk)
{
    Where w;
    if (search.isEmpty())
        return w;
    const QString plus = walk ? QStringLiteral("+") : QString();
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
    const Where w = soldLinesWhere(search, false);
    Statement stmt = database().prepare(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(i.total_amount), 0), COALESCE(SUM(i.total_cost), 0), "
                       "COALESCE(SUM(i.profit), 0) FROM sale_items i JOIN sales s ON s.id = i.sale_id") +
        w.text());
    stmt.bindAll(w.params);
    return sumsOf(stmt);
}

std::vector<SoldLineRow> DatabaseHelper::getSoldLinesWindow(const QString &search, std::int64_t offset,
                                                            std::int64_t limit, bool fromOldest,
                                                            std::int64_t matches)
{
    // Walking the sales newest first reads about (offset + limit) * lines / matches lines; gathering reads
    // the matches through their indexes and sorts them: few matches are gathered.
    const bool walk =
        search.isEmpty() || matches < 0 || matches * matches > (offset + limit) * getSoldLineSums({}).count;
    Where w = soldLinesWhere(search, walk);
    if (search.isEmpty() && offset > 0) {
        // Far down the report, the months before the window are skipped by their counts.
        std::vector<std::pair<QString, std::int64_t>> months;
        Statement counts =
            database().prepare(QStringLiteral("SELECT month, lines FROM sale_line_month_totals"));
        while (counts.step())
            months.emplace_back(asString(counts.column(0)), asInt(counts.column(1)));
        const bill_listing::MonthSkip skip = bill_listing::skipMonths(std::move(months), offset, fromOldest);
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
    Statement stmt = database().prepare(
        // Walking, the sales are the outer loop in date order (CROSS JOIN keeps that order: given a literal
        // limit the planner would rather sort every line); gathering starts from the matching lines.
        QStringLiteral(
            "SELECT i.id, s.invoice_number, s.sale_date, c.name, p.name, i.quantity, i.unit, "
            "i.total_amount, i.total_cost, i.profit FROM sales s %1 sale_items i ON i.sale_id = s.id "
            "LEFT JOIN customers c ON c.id = s.customer_id LEFT JOIN products p ON p.id = i.product_id")
            .arg(walk ? QStringLiteral("CROSS JOIN") : QStringLiteral("JOIN")) +
        w.text() + order + QStringLiteral(" LIMIT ? OFFSET ?"));
    stmt.bindAll(w.params);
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
