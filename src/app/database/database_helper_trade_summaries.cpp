/*
 * Reads the trade figures behind the buyers and sellers lists: each party's bill totals, a
 * product's buyers or suppliers with their line totals, and one party's dated lines of a product.
 * Each DatabaseHelper method gets its SQL text from a function-local static cache, with one slot
 * per combination of filters. It then binds its arguments, prepares the statement on database()
 * and turns the rows into model structs with a read helper. Filters provides both the SQL
 * fragments and their arguments. The order in which a method appends arguments must match the
 * order in which those fragments' placeholders appear in its text.
 */
#include "database/database_helper.h"

#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <array>

namespace {

// The optional filters of a listing. Dates are compared as the store's date-time texts; the upper bound
// takes in every date-time that starts with it: "2026-01-05" and "2026-01-05T23:59:59" both end after
// 23:59:59.999 of that day.
struct Filters
{
    // An empty value means that filter is off. search is matched against the party's name and
    // phone, and from and to against the bill date.
    QString search;
    QString from;
    QString to;

    // Which filters are present: a statement text is built once per combination.
    std::size_t variant() const
    {
        // Bit 0 is from, bit 1 is to and bit 2 is search, giving 0 to 7 to index the eight-slot
        // text arrays. For example, from and search set give 1 | 4 = 5.
        return (from.isEmpty() ? 0 : 1) | (to.isEmpty() ? 0 : 2) | (search.isEmpty() ? 0 : 4);
    }
    // Every fragment starts with " AND", so it can only follow a WHERE the caller already wrote.
    // The strict "<" works together with the suffix that addDateArgs puts on the upper bound.
    QString dateCondition(const char *column) const
    {
        QString condition;
        if (!from.isEmpty())
            condition += QStringLiteral(" AND %1 >= ?").arg(QLatin1String(column));
        if (!to.isEmpty())
            condition += QStringLiteral(" AND %1 < ?").arg(QLatin1String(column));
        return condition;
    }
    // This fragment opens its own WHERE, so it goes after a join that has none. Its two
    // placeholders take the same pattern.
    QString searchCondition(const char *party) const
    {
        if (search.isEmpty())
            return {};
        return QStringLiteral(" WHERE (%1.name LIKE ? ESCAPE '\\' OR %1.phone LIKE ? ESCAPE '\\')")
            .arg(QLatin1String(party));
    }
    // Arguments are pushed in the same order as dateCondition's placeholders: from first, then to.
    void addDateArgs(std::vector<Value> &args) const
    {
        if (!from.isEmpty())
            args.emplace_back(from);
        if (!to.isEmpty())
            args.emplace_back(to + QChar(0x7F));
    }
    void addSearchArgs(std::vector<Value> &args) const
    {
        if (search.isEmpty())
            return;
        // The pattern is pushed twice, once for the name placeholder and once for the phone
        // placeholder.
        const QString pattern = sql_text::containsPattern(search);
        args.emplace_back(pattern);
        args.emplace_back(pattern);
    }
};

// A slot left empty means its text was not built yet, so build runs only on the first call for
// that filter combination. The returned reference points into the caller's static array and stays
// valid after the call.
template<typename Build>
const QString &statementText(std::array<QString, 8> &texts, const Filters &filters, Build build)
{
    QString &text = texts[filters.variant()];
    if (text.isEmpty())
        text = build();
    return text;
}

// The columns of a party's lines of one product, added up per party.
const char *const kLineTotals = "SUM(i.quantity) AS total_quantity, AVG(i.%1) AS average_rate, "
                                "MAX(b.%2) AS last_date, COUNT(*) AS transactions";

// Columns are read by position, in summarySql's order: id, total, paid, pending.
std::vector<PartySummary> readSummaries(Statement &stmt)
{
    std::vector<PartySummary> rows;
    while (stmt.step()) {
        rows.push_back(PartySummary{.id = asInt(stmt.column(0)),
                                    .total = asDouble(stmt.column(1)),
                                    .paid = asDouble(stmt.column(2)),
                                    .pending = asDouble(stmt.column(3))});
    }
    return rows;
}

// Column 5 goes through asStringOrNull because a supplier that is only linked to the product has
// no lines. Its last_date is then NULL, while the other totals arrive as zero through COALESCE.
std::vector<ProductPartyRow> readPartyRows(Statement &stmt)
{
    std::vector<ProductPartyRow> rows;
    while (stmt.step()) {
        rows.push_back(ProductPartyRow{.partyId = asInt(stmt.column(0)),
                                       .name = asString(stmt.column(1)),
                                       .phone = asString(stmt.column(2)),
                                       .totalQuantity = asDouble(stmt.column(3)),
                                       .averageRate = asDouble(stmt.column(4)),
                                       .lastDate = asStringOrNull(stmt.column(5)),
                                       .transactions = asInt(stmt.column(6))});
    }
    return rows;
}

// Both history queries select eleven columns in this order. Column 10 is the line's total_amount
// for sales and its total_cost for purchases.
std::vector<ProductHistoryRow> readHistory(Statement &stmt)
{
    std::vector<ProductHistoryRow> rows;
    while (stmt.step()) {
        rows.push_back(ProductHistoryRow{.date = asString(stmt.column(0)),
                                         .billTotal = asDouble(stmt.column(1)),
                                         .paid = asDouble(stmt.column(2)),
                                         .balance = asDouble(stmt.column(3)),
                                         .status = asString(stmt.column(4)),
                                         .quantity = asDouble(stmt.column(5)),
                                         .unit = asString(stmt.column(6)),
                                         .unitQty = asDouble(stmt.column(7)),
                                         .kgPerUnit = asDouble(stmt.column(8)),
                                         .rate = asDouble(stmt.column(9)),
                                         .lineTotal = asDouble(stmt.column(10))});
    }
    return rows;
}

// Every party with its bills' totals, by name. The bills are added up per party first, through an index
// that holds the amounts in bill order, so the sums are those of the party's bills in row order.
QString summarySql(const char *parties, const char *bills, const char *partyColumn)
{
    // The LEFT JOIN keeps parties with no bills, and COALESCE turns their missing sums into 0.0.
    // Ties on name are ordered by id so the list order is stable. The party column (%3) appears
    // twice, in the select and in the GROUP BY.
    return QStringLiteral("SELECT t.id, COALESCE(b.total, 0.0), COALESCE(b.paid, 0.0), "
                          "COALESCE(b.pending, 0.0) FROM %1 t LEFT JOIN ("
                          "SELECT %3 AS party_id, SUM(total_amount) AS total, SUM(paid_amount) AS paid, "
                          "SUM(balance_amount) AS pending FROM %2 GROUP BY %3) b ON b.party_id = t.id "
                          "ORDER BY t.name, t.id")
        .arg(QLatin1String(parties), QLatin1String(bills), QLatin1String(partyColumn));
}

} // namespace

std::vector<PartySummary> DatabaseHelper::getBuyersSummary()
{
    // Built once on the first call and reused, since this text has no filters.
    static const QString sql = summarySql("customers", "sales", "customer_id");
    Statement stmt = database().prepare(sql);
    return readSummaries(stmt);
}

std::vector<PartySummary> DatabaseHelper::getSellersSummary()
{
    static const QString sql = summarySql("vendors", "purchases", "vendor_id");
    Statement stmt = database().prepare(sql);
    return readSummaries(stmt);
}

std::vector<ProductPartyRow> DatabaseHelper::getProductBuyers(std::int64_t productId, const QString &search,
                                                              const QString &from, const QString &to)
{
    // The product's sale lines are added up per buyer first (sale_items by product, each line's buyer and
    // date from idx_sales_party_date), then joined with the buyers; CROSS JOIN keeps the lines as the outer
    // loop whatever the dates.
    static std::array<QString, 8> texts;
    // The braced initialisation is positional: search, then from, then to.
    const Filters filters{search, from, to};
    // The date fragment goes inside the subquery after "i.product_id = ?", and the search fragment
    // goes after the join with customers. The arguments must therefore be the product, then the
    // dates, then the pattern.
    const QString &sql = statementText(texts, filters, [&] {
        return QStringLiteral("SELECT c.id, c.name, c.phone, l.total_quantity, l.average_rate, l.last_date, "
                              "l.transactions FROM (SELECT b.customer_id AS party_id, %1 "
                              "FROM sale_items i CROSS JOIN sales b INDEXED BY idx_sales_party_date "
                              "ON b.id = i.sale_id "
                              "WHERE i.product_id = ?%2 GROUP BY b.customer_id) l "
                              "JOIN customers c ON c.id = l.party_id%3 ORDER BY c.id")
            .arg(QString::fromLatin1(kLineTotals)
                     .arg(QStringLiteral("selling_rate"), QStringLiteral("sale_date")),
                 filters.dateCondition("b.sale_date"), filters.searchCondition("c"));
    });
    // For example, with from and search set the bound values are [productId, from, pattern,
    // pattern].
    std::vector<Value> args{productId};
    filters.addDateArgs(args);
    filters.addSearchArgs(args);
    Statement stmt = database().prepare(sql);
    stmt.bindAll(args);
    return readPartyRows(stmt);
}

std::vector<ProductPartyRow> DatabaseHelper::getProductSuppliers(std::int64_t productId,
                                                                 const QString &search, const QString &from,
                                                                 const QString &to)
{
    // Sellers who supplied the product in the period, and sellers linked to it: the product's purchase
    // lines are added up per seller first, the links read by product, and only those sellers looked up
    // (CROSS JOIN: the sellers table is not scanned).
    static std::array<QString, 8> texts;
    const Filters filters{search, from, to};
    // The UNION merges a seller who both supplied the product and is linked to it into one row. A
    // seller that is only linked comes out with zero quantity, rate and transactions. The date
    // filter narrows only the lines, so linked sellers appear whatever the period.
    const QString &sql = statementText(texts, filters, [&] {
        return QStringLiteral("WITH lines AS (SELECT b.vendor_id AS party_id, %1 "
                              "FROM purchase_items i CROSS JOIN purchases b ON b.id = i.purchase_id "
                              "WHERE i.product_id = ?%2 GROUP BY b.vendor_id), "
                              "parties AS (SELECT party_id FROM lines UNION "
                              "SELECT vendor_id FROM vendor_products WHERE product_id = ?) "
                              "SELECT v.id, v.name, v.phone, COALESCE(l.total_quantity, 0.0), "
                              "COALESCE(l.average_rate, 0.0), l.last_date, COALESCE(l.transactions, 0) "
                              "FROM parties x CROSS JOIN vendors v ON v.id = x.party_id "
                              "LEFT JOIN lines l ON l.party_id = v.id%3 ORDER BY v.id")
            .arg(QString::fromLatin1(kLineTotals)
                     .arg(QStringLiteral("purchase_rate"), QStringLiteral("purchase_date")),
                 filters.dateCondition("b.purchase_date"), filters.searchCondition("v"));
    });
    // The placeholders are the product in lines, the dates, the product again in parties, then the
    // search. That is why productId is pushed a second time after the date arguments. For example,
    // with to and search set the bound values are [productId, to + 0x7F, productId, pattern,
    // pattern].
    std::vector<Value> args{productId};
    filters.addDateArgs(args);
    args.emplace_back(productId);
    filters.addSearchArgs(args);
    Statement stmt = database().prepare(sql);
    stmt.bindAll(args);
    return readPartyRows(stmt);
}

std::vector<ProductHistoryRow> DatabaseHelper::getBuyerProductHistory(std::int64_t productId,
                                                                      std::int64_t customerId,
                                                                      const QString &from, const QString &to)
{
    static std::array<QString, 8> texts;
    // The search stays empty here, so only cache slots 0 to 3 are ever used.
    const Filters filters{{}, from, to};
    const QString &sql = statementText(texts, filters, [&] {
        // Rows come newest first; ties on date go by bill id, then line id within a bill. A bill
        // with two lines of the product gives two rows, each repeating the bill's amounts and
        // status.
        return QStringLiteral(
                   "SELECT b.sale_date, b.total_amount, b.paid_amount, b.balance_amount, "
                   "b.payment_status, i.quantity, i.unit, i.unit_qty, i.kg_per_unit, i.selling_rate, "
                   "i.total_amount FROM sale_items i CROSS JOIN sales b ON b.id = i.sale_id "
                   "WHERE i.product_id = ? AND b.customer_id = ?%1 "
                   "ORDER BY b.sale_date DESC, b.id DESC, i.id ASC")
            .arg(filters.dateCondition("b.sale_date"));
    });
    // The product and the buyer come first because their placeholders come before the date
    // fragment.
    std::vector<Value> args{productId, customerId};
    filters.addDateArgs(args);
    Statement stmt = database().prepare(sql);
    stmt.bindAll(args);
    return readHistory(stmt);
}

std::vector<ProductHistoryRow> DatabaseHelper::getSupplierProductHistory(std::int64_t productId,
                                                                         std::int64_t vendorId,
                                                                         const QString &from,
                                                                         const QString &to)
{
    static std::array<QString, 8> texts;
    const Filters filters{{}, from, to};
    // Same shape as the buyer history, with the purchase rate and total_cost columns in the
    // positions readHistory expects.
    const QString &sql = statementText(texts, filters, [&] {
        return QStringLiteral("SELECT b.purchase_date, b.total_amount, b.paid_amount, b.balance_amount, "
                              "b.payment_status, i.quantity, i.unit, i.unit_qty, i.kg_per_unit, "
                              "i.purchase_rate, i.total_cost FROM purchase_items i "
                              "CROSS JOIN purchases b ON b.id = i.purchase_id "
                              "WHERE i.product_id = ? AND b.vendor_id = ?%1 "
                              "ORDER BY b.purchase_date DESC, b.id DESC, i.id ASC")
            .arg(filters.dateCondition("b.purchase_date"));
    });
    std::vector<Value> args{productId, vendorId};
    filters.addDateArgs(args);
    Statement stmt = database().prepare(sql);
    stmt.bindAll(args);
    return readHistory(stmt);
}
