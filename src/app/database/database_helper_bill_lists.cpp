#include "database/database_helper.h"

#include "database/bill_listing_index.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <algorithm>

namespace {

using sql_text::Where;

struct ListKind
{
    const char *table;
    const char *dateColumn;
    const char *partyColumn;
    const char *partyTable;
    const char *itemsTable;
    const char *itemsKey;
    const char *invoiceSearch;
};

const ListKind &kindOf(const QString &type)
{
    static const ListKind sales{"sales",
                                "sale_date",
                                "customer_id",
                                "customers",
                                "sale_items",
                                "sale_id",
                                bill_listing::kSalesInvoiceSearch};
    static const ListKind purchases{"purchases",
                                    "purchase_date",
                                    "vendor_id",
                                    "vendors",
                                    "purchase_items",
                                    "purchase_id",
                                    bill_listing::kPurchasesInvoiceSearch};
    if (type == QLatin1String("Sale"))
        return sales;
    if (type == QLatin1String("Purchase"))
        return purchases;
    throw std::invalid_argument("a bill list is of sales or purchases");
}

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

// The invoice numbers holding the text (through their trigram index from three characters on) and the
// bills of the parties whose names hold it. A window walks the date order ("+" keeps the planner from
// fetching every match and sorting them), or gathers the matches through the indexes.
Where listWhere(SqliteConnection &db, const ListKind &k, const QString &search, bool window)
{
    Where w;
    if (search.isEmpty())
        return w;
    const QString plus = window ? QStringLiteral("+") : QString();
    const QString like = sql_text::containsPattern(search);
    const QString phrase = bill_listing::invoicePhrase(search);
    const QString parties = QStringLiteral("%1b.%2 IN (SELECT id FROM %3 WHERE name LIKE ? ESCAPE '\\')")
                                .arg(plus, L(k.partyColumn), L(k.partyTable));
    // A gathering window leaves out an invoice test that finds nothing: with it, the planner reads every
    // gathered bill to join the two lists, where the party index alone gives what the order needs.
    if (!window && !phrase.isEmpty() && !bill_listing::anyInvoiceHolds(db, k.invoiceSearch, phrase)) {
        w.add(parties, {like});
        return w;
    }
    const QString invoice = phrase.isEmpty()
                                ? QStringLiteral("b.invoice_number LIKE ? ESCAPE '\\'")
                                : QStringLiteral("%1b.id IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)")
                                      .arg(plus, L(k.invoiceSearch));
    w.add(QStringLiteral("(%1 OR %2)").arg(invoice, parties),
          {phrase.isEmpty() ? Value(like) : Value(phrase), like});
    return w;
}

ReportSums addSums(ReportSums a, const ReportSums &b)
{
    a.count += b.count;
    a.total += b.total;
    a.paid += b.paid;
    a.balance += b.balance;
    return a;
}

ReportSums readSums(SqliteConnection &db, const QString &sql, const std::vector<Value> &params)
{
    Statement stmt = db.prepare(sql);
    stmt.bindAll(params);
    if (!stmt.step())
        return {};
    return {asInt(stmt.column(0)), asDouble(stmt.column(1)), asDouble(stmt.column(2)),
            asDouble(stmt.column(3))};
}

// The bills a search finds, counted and summed: those of the parties whose names hold the text from the
// sums the triggers keep per party, and the bills of other parties whose invoice numbers hold it.
ReportSums searchedSums(SqliteConnection &db, const ListKind &k, const QString &type, const QString &search)
{
    const QString like = sql_text::containsPattern(search);
    const QString phrase = bill_listing::invoicePhrase(search);
    const QString parties =
        QStringLiteral("(SELECT id FROM %1 WHERE name LIKE ? ESCAPE '\\')").arg(L(k.partyTable));
    const ReportSums byParty =
        readSums(db,
                 QStringLiteral("SELECT COALESCE(SUM(bills), 0), COALESCE(SUM(total_amount), 0), "
                                "COALESCE(SUM(paid_amount), 0), COALESCE(SUM(balance_amount), 0) FROM %1 "
                                "WHERE kind = ? AND party_id IN %2")
                     .arg(L(bill_listing::kPartyTotals), parties),
                 {type, like});
    const QString invoice =
        phrase.isEmpty()
            ? QStringLiteral("b.invoice_number LIKE ? ESCAPE '\\'")
            : QStringLiteral("b.id IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)").arg(L(k.invoiceSearch));
    const ReportSums byInvoice =
        readSums(db,
                 QStringLiteral(
                     "SELECT COUNT(*), COALESCE(SUM(b.total_amount), 0), COALESCE(SUM(b.paid_amount), 0), "
                     "COALESCE(SUM(b.balance_amount), 0) FROM %1 b WHERE %2 AND COALESCE(b.%3, 0) NOT IN %4")
                     .arg(L(k.table), invoice, L(k.partyColumn), parties),
                 {phrase.isEmpty() ? Value(like) : Value(phrase), like});
    return addSums(byParty, byInvoice);
}

std::vector<std::pair<QString, std::int64_t>> monthCounts(SqliteConnection &db, const QString &type)
{
    Statement stmt =
        db.prepare(QStringLiteral("SELECT month, SUM(bills) FROM %1 WHERE kind = ? GROUP BY month")
                       .arg(L(bill_listing::kMonthCounts)));
    stmt.bindAll({type});
    std::vector<std::pair<QString, std::int64_t>> months;
    while (stmt.step())
        months.emplace_back(asString(stmt.column(0)), asInt(stmt.column(1)));
    return months;
}

std::optional<QString> optionalText(const Value &v)
{
    if (isNull(v))
        return std::nullopt;
    return asString(v);
}

} // namespace

std::int64_t DatabaseHelper::countBillList(const QString &type, const QString &search)
{
    const ListKind &k = kindOf(type);
    if (search.isEmpty()) {
        // Every bill: the month counts the triggers keep add up to it.
        Statement stmt =
            database().prepare(QStringLiteral("SELECT COALESCE(SUM(bills), 0) FROM %1 WHERE kind = ?")
                                   .arg(L(bill_listing::kMonthCounts)));
        stmt.bindAll({type});
        return stmt.step() ? asInt(stmt.column(0)) : 0;
    }
    return searchedSums(database(), k, type, search).count;
}

std::vector<BillListRow> DatabaseHelper::getBillListWindow(const QString &type, const QString &search,
                                                           std::int64_t offset, std::int64_t limit,
                                                           bool fromOldest, std::int64_t matches)
{
    const ListKind &k = kindOf(type);
    // Walking the date order reads about (offset + limit) * bills / matches bills; gathering reads the
    // matches through their indexes and sorts them: few matches are gathered.
    const bool walk = search.isEmpty() || matches < 0 ||
                      matches * matches > (offset + limit) * getBillListSums(type, {}).count;
    Where w = listWhere(database(), k, search, walk);
    if (search.isEmpty() && offset > 0) {
        // Far down the list, the months before the window are skipped by their counts.
        const bill_listing::MonthSkip skip =
            bill_listing::skipMonths(monthCounts(database(), type), offset, fromOldest);
        if (!skip.bound.isEmpty()) {
            w.add(QStringLiteral("b.%1 %2 ?")
                      .arg(L(k.dateColumn), fromOldest ? QStringLiteral(">=") : QStringLiteral("<")),
                  {skip.bound});
            offset = skip.offset;
        }
    }
    w.params.emplace_back(limit);
    w.params.emplace_back(offset);
    const QString direction = fromOldest ? QString() : QStringLiteral(" DESC");
    const QString order =
        QStringLiteral(" ORDER BY b.%1%2, b.created_at%2, b.id%2").arg(L(k.dateColumn), direction);
    const QString columns =
        QStringLiteral("SELECT b.id, b.invoice_number, b.%1, pt.name, "
                       "(SELECT COUNT(*) FROM %2 i WHERE i.%3 = b.id), b.total_amount, b.paid_amount, "
                       "b.balance_amount, b.payment_status FROM ")
            .arg(L(k.dateColumn), L(k.itemsTable), L(k.itemsKey));
    const QString party =
        QStringLiteral(" LEFT JOIN %1 pt ON pt.id = b.%2").arg(L(k.partyTable), L(k.partyColumn));
    // At either end of an unsearched list the first rows of the date order are the window: one walk reads
    // them. Further down or searched, the window's bills are found first by their ids alone (the covering
    // index skips what lies before it); only those are read and their lines counted.
    const bool firstRows = search.isEmpty() && offset == 0;
    const QString sql =
        firstRows ? columns + QStringLiteral("%1 b").arg(L(k.table)) + party + w.text() + order +
                        QStringLiteral(" LIMIT ? OFFSET ?")
                  : columns +
                        QStringLiteral(
                            "(SELECT b.id FROM %1 b%2%3 LIMIT ? OFFSET ?) w CROSS JOIN %1 b ON b.id = w.id")
                            .arg(L(k.table), w.text(), order) +
                        party + order;
    Statement stmt = database().prepare(sql);
    stmt.bindAll(w.params);
    std::vector<BillListRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    while (stmt.step()) {
        rows.push_back(BillListRow{.id = asInt(stmt.column(0)),
                                   .invoiceNumber = asString(stmt.column(1)),
                                   .date = asString(stmt.column(2)),
                                   .partyName = optionalText(stmt.column(3)),
                                   .itemCount = asInt(stmt.column(4)),
                                   .totalAmount = asDouble(stmt.column(5)),
                                   .paidAmount = asDouble(stmt.column(6)),
                                   .balanceAmount = asDouble(stmt.column(7)),
                                   .paymentStatus = asString(stmt.column(8))});
    }
    if (fromOldest)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

DatabaseHelper::BillListTotals DatabaseHelper::getBillListTotals(const QString &type, const QString &day,
                                                                 const QString &monthText)
{
    const ListKind &k = kindOf(type);
    BillListTotals totals;
    {
        // The day's bills are read through the date index; the month's total is kept by the triggers.
        Statement stmt = database().prepare(
            QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) FROM %1 WHERE %2 >= ? AND %2 < ?")
                .arg(L(k.table), L(k.dateColumn)));
        stmt.bindAll({day, sql_text::prefixUpperBound(day)});
        if (stmt.step())
            totals.day = asDouble(stmt.column(0));
        Statement month = database().prepare(
            QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) FROM %1 WHERE kind = ? AND month = ?")
                .arg(L(bill_listing::kMonthCounts)));
        month.bindAll({type, monthText});
        if (month.step())
            totals.month = asDouble(month.column(0));
    }
    const ReportSums all = getBillListSums(type, {});
    totals.balances = all.balance;
    totals.totals = all.total;
    return totals;
}

ReportSums DatabaseHelper::getBillListSums(const QString &type, const QString &search)
{
    const ListKind &k = kindOf(type);
    ReportSums sums;
    if (search.isEmpty()) {
        Statement stmt = database().prepare(
            QStringLiteral("SELECT COALESCE(SUM(bills), 0), COALESCE(SUM(total_amount), 0), "
                           "COALESCE(SUM(paid_amount), 0), COALESCE(SUM(balance_amount), 0) FROM %1 "
                           "WHERE kind = ?")
                .arg(L(bill_listing::kMonthCounts)));
        stmt.bindAll({type});
        if (stmt.step())
            sums = {asInt(stmt.column(0)), asDouble(stmt.column(1)), asDouble(stmt.column(2)),
                    asDouble(stmt.column(3))};
        return sums;
    }
    return searchedSums(database(), k, type, search);
}
