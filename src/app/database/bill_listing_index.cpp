/*
 * Keeps summary tables for bill listings current inside SQLite. For sales and purchases, triggers
 * add or subtract each bill's count and amounts in a table keyed by month and payment status and
 * in one keyed by party, and maintain an FTS5 trigram index of invoice numbers. Further triggers
 * keep sale line totals by month, day, buyer and product. ensure creates whatever is missing,
 * installs the triggers, compares stored counts with the base tables, and calls rebuild when
 * anything was new or disagrees. invoicePhrase, anyInvoiceHolds and skipMonths serve the listing
 * queries that read these tables.
 */
#include "database/bill_listing_index.h"

#include "database/database_migrations.h"
#include "database/derived_tables.h"
#include "database/sql_text.h"

#include <algorithm>
#include <array>

namespace bill_listing {
namespace {

// One bill kind: its name, which is written as the kind column of every summary row; its base
// table; and the date, party and search-table names that the triggers and rebuild key on.
struct Kind
{
    const char *kind;
    const char *table;
    const char *dateColumn;
    const char *partyColumn;
    const char *searchTable;
};
// Both kinds share the same month and party tables, and their rows are told apart only by the kind
// text.
const std::array<Kind, 2> kKinds = {{
    {"Sale", "sales", "sale_date", "customer_id", kSalesInvoiceSearch},
    {"Purchase", "purchases", "purchase_date", "vendor_id", kPurchasesInvoiceSearch},
}};

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

// The month key is the first seven characters of the date, so "yyyy-MM-dd" becomes "yyyy-MM". A
// null date becomes '' so that the NOT NULL key column accepts it.
QString monthOf(const Kind &k, const char *row)
{
    return QStringLiteral("COALESCE(substr(%1.%2, 1, 7), '')").arg(L(row), L(k.dateColumn));
}

// A null status becomes '', so every bill still has a row in the month table.
QString statusOf(const char *row)
{
    return QStringLiteral("COALESCE(%1.payment_status, '')").arg(L(row));
}

// The sums of bill `row` ("new" or "old") added to a row of `table` keyed by kind and `keys`, or taken
// away (sign "-").
QString addBillTo(const Kind &k, const char *table, const QString &keyColumns, const QString &keys,
                  const char *row, const char *sign)
{
    // With sign "-", the values become -1 and the negated amounts, and the upsert adds them, so a
    // removed bill lowers its row. Rows that fall to zero are kept, and a subtraction with no
    // existing row inserts a negative one.
    const QString r = L(row);
    const QString s = L(sign);
    return QStringLiteral("INSERT INTO %1 (kind, %2, bills, total_amount, paid_amount, balance_amount) "
                          "VALUES ('%3', %4, %5 1, %5 COALESCE(%6.total_amount, 0), "
                          "%5 COALESCE(%6.paid_amount, 0), %5 COALESCE(%6.balance_amount, 0)) "
                          "ON CONFLICT (kind, %2) DO UPDATE SET bills = bills + excluded.bills, "
                          "total_amount = total_amount + excluded.total_amount, "
                          "paid_amount = paid_amount + excluded.paid_amount, "
                          "balance_amount = balance_amount + excluded.balance_amount;")
        .arg(L(table), keyColumns, L(k.kind), keys, s, r);
}

// A bill without a party is counted under party 0.
QString partyOf(const Kind &k, const char *row)
{
    return QStringLiteral("COALESCE(%1.%2, 0)").arg(L(row), L(k.partyColumn));
}

// Adds the bill `row` ("new" or "old") to its month's and its party's counts and sums, or takes it away
// (sign "-").
QString addOne(const Kind &k, const char *row, const char *sign)
{
    // Each bill touches exactly two rows: its month and status row, and its party row.
    return addBillTo(k, kMonthCounts, QStringLiteral("month, payment_status"),
                     monthOf(k, row) + QStringLiteral(", ") + statusOf(row), row, sign) +
           addBillTo(k, kPartyTotals, QStringLiteral("party_id"), partyOf(k, row), row, sign);
}

// The sale line totals: per month of the sale, per buyer of the sale and per product, each keyed by an
// expression over the sale `s` and the line `i`.
struct LineTotals
{
    // keyOf is an SQL expression over the sale s and the line i that gives the row key, for
    // example the sale's month or the line's product.
    const char *table;
    const char *key;
    const char *keyType;
    const char *keyOf;
};
const LineTotals kByMonth{kSaleLineMonthTotals, "month", "TEXT", "COALESCE(substr(s.sale_date, 1, 7), '')"};
// The day key is the first ten characters of the sale date; a sale without a date counts under ''.
const LineTotals kByDay{kSaleLineDayTotals, "day", "TEXT", "COALESCE(substr(s.sale_date, 1, 10), '')"};
const LineTotals kByCustomer{kSaleLineCustomerTotals, "customer_id", "INTEGER", "COALESCE(s.customer_id, 0)"};
const LineTotals kByProduct{kSaleLineProductTotals, "product_id", "INTEGER", "COALESCE(i.product_id, 0)"};
const std::array<LineTotals, 4> kLineTotals = {kByMonth, kByDay, kByCustomer, kByProduct};

// Adds the sale lines chosen by `from` (a FROM ... WHERE over lines i and sales s) to their rows of `t`,
// or takes them away (sign "-").
QString addLines(const LineTotals &t, const QString &from, const char *sign)
{
    const QString s = L(sign);
    // GROUP BY 1 sends one upsert per key carrying the count and sums of the chosen lines. When
    // the FROM part selects nothing, no rows are inserted, so nothing changes.
    return QStringLiteral("INSERT INTO %1 (%2, lines, total_amount, total_cost, profit) "
                          "SELECT %3, %4COUNT(*), %4COALESCE(SUM(i.total_amount), 0), "
                          "%4COALESCE(SUM(i.total_cost), 0), %4COALESCE(SUM(i.profit), 0) %5 GROUP BY 1 "
                          "ON CONFLICT (%2) DO UPDATE SET lines = lines + excluded.lines, "
                          "total_amount = total_amount + excluded.total_amount, "
                          "total_cost = total_cost + excluded.total_cost, profit = profit + excluded.profit;")
        .arg(L(t.table), L(t.key), L(t.keyOf), s, from);
}

// One line ("new" or "old") in every total, as its sale gives it; nothing while its sale is missing.
QString addLine(const char *row, const char *sign)
{
    // The one line is wrapped as a one-row subquery i and joined to its sale. When no sale has
    // that id, the join is empty and the line changes no total.
    const QString from =
        QStringLiteral(
            "FROM sales s JOIN (SELECT %1.product_id AS product_id, %1.total_amount AS total_amount, "
            "%1.total_cost AS total_cost, %1.profit AS profit) i WHERE s.id = %1.sale_id")
            .arg(L(row));
    QString sql;
    for (const LineTotals &t : kLineTotals)
        sql += addLines(t, from, sign);
    return sql;
}

// The lines of sale `row` ("old" or "new") as that row of the sale has them.
QString linesOfSale(const char *row)
{
    // The sale's date and buyer come from the given row version rather than the table. An update
    // can therefore take the lines away under the old key and add them under the new one.
    return QStringLiteral("FROM sale_items i JOIN (SELECT %1.sale_date AS sale_date, %1.customer_id AS "
                          "customer_id) s WHERE i.sale_id = %1.id")
        .arg(L(row));
}

// The search table uses external content keyed by the bill id, so each entry is added with rowid
// set to that id.
QString searchInsert(const Kind &k)
{
    return QStringLiteral("INSERT INTO %1 (rowid, invoice_number) VALUES (new.id, new.invoice_number);")
        .arg(L(k.searchTable));
}

// An external-content FTS5 table removes an entry through its 'delete' command, which needs the
// old values to find the tokens to drop.
QString searchDelete(const Kind &k)
{
    return QStringLiteral(
               "INSERT INTO %1 (%1, rowid, invoice_number) VALUES ('delete', old.id, old.invoice_number);")
        .arg(L(k.searchTable));
}

using derived_tables::ensureTrigger;
using derived_tables::number;
using derived_tables::Trigger;

// There are four triggers per kind: insert, delete, move and renumber. Move takes the old bill out
// and adds the new one whenever a keyed or summed column is updated, so an update that changes
// nothing nets to zero. Renumber refreshes only the search entry.
std::array<Trigger, 4> triggersOf(const Kind &k)
{
    const QString table = L(k.table);
    const QString prefix = QStringLiteral("bill_listing_%1_").arg(table);
    return {{
        {prefix + QStringLiteral("insert"), QStringLiteral("AFTER INSERT ON %1 BEGIN ").arg(table) +
                                                addOne(k, "new", "") + searchInsert(k) +
                                                QStringLiteral(" END")},
        {prefix + QStringLiteral("delete"), QStringLiteral("AFTER DELETE ON %1 BEGIN ").arg(table) +
                                                addOne(k, "old", "-") + searchDelete(k) +
                                                QStringLiteral(" END")},
        {prefix + QStringLiteral("move"),
         QStringLiteral("AFTER UPDATE OF %1, %2, payment_status, total_amount, paid_amount, balance_amount "
                        "ON %3 BEGIN ")
                 .arg(L(k.dateColumn), L(k.partyColumn), table) +
             addOne(k, "old", "-") + addOne(k, "new", "") + QStringLiteral(" END")},
        {prefix + QStringLiteral("renumber"),
         QStringLiteral("AFTER UPDATE OF id, invoice_number ON %1 BEGIN ").arg(table) + searchDelete(k) +
             searchInsert(k) + QStringLiteral(" END")},
    }};
}

// The sale line totals follow the lines and the moves and deletions of their sales.
std::array<Trigger, 6> lineTriggers()
{
    // Built once here; it takes every line of the deleted sale out of all four line tables.
    QString deleted;
    for (const LineTotals &t : kLineTotals)
        deleted += addLines(t, linesOfSale("old"), "-");
    // A line update subtracts the old version before adding the new one, so moving a line to
    // another sale or product shifts its sums. After a sale's deletion has taken its lines away,
    // deleting those lines later subtracts nothing, because addLine finds no sale for them.
    return {{
        {QStringLiteral("sale_line_totals_insert"),
         QStringLiteral("AFTER INSERT ON sale_items BEGIN ") + addLine("new", "") + QStringLiteral(" END")},
        {QStringLiteral("sale_line_totals_delete"),
         QStringLiteral("AFTER DELETE ON sale_items BEGIN ") + addLine("old", "-") + QStringLiteral(" END")},
        {QStringLiteral("sale_line_totals_update"),
         QStringLiteral("AFTER UPDATE OF sale_id, product_id, total_amount, total_cost, profit ON sale_items "
                        "BEGIN ") +
             addLine("old", "-") + addLine("new", "") + QStringLiteral(" END")},
        // A sale's lines move with its date and with its buyer.
        {QStringLiteral("sale_line_totals_sale_move"),
         QStringLiteral(
             "AFTER UPDATE OF sale_date ON sales WHEN COALESCE(substr(old.sale_date, 1, 10), '') <> "
             "COALESCE(substr(new.sale_date, 1, 10), '') BEGIN ") +
             addLines(kByMonth, linesOfSale("old"), "-") + addLines(kByMonth, linesOfSale("new"), "") +
             addLines(kByDay, linesOfSale("old"), "-") + addLines(kByDay, linesOfSale("new"), "") +
             QStringLiteral(" END")},
        {QStringLiteral("sale_line_totals_sale_buyer"),
         QStringLiteral("AFTER UPDATE OF customer_id ON sales WHEN old.customer_id IS NOT new.customer_id "
                        "BEGIN ") +
             addLines(kByCustomer, linesOfSale("old"), "-") + addLines(kByCustomer, linesOfSale("new"), "") +
             QStringLiteral(" END")},
        // A sale deleted before its lines (foreign keys off) takes them away; they count nowhere after.
        {QStringLiteral("sale_line_totals_sale_delete"),
         QStringLiteral("BEFORE DELETE ON sales BEGIN ") + deleted + QStringLiteral(" END")},
    }};
}

} // namespace

// Besides the summary tables and the search tables, any name that starts with a search table's
// name and an underscore counts as derived; FTS5 names its shadow tables that way.
bool isDerivedTable(const QString &name)
{
    if (name == QLatin1String(kMonthCounts) || name == QLatin1String(kPartyTotals))
        return true;
    for (const LineTotals &t : kLineTotals) {
        if (name == QLatin1String(t.table))
            return true;
    }
    for (const Kind &k : kKinds) {
        if (name == QLatin1String(k.searchTable) || name.startsWith(L(k.searchTable) + QLatin1Char('_')))
            return true;
    }
    return false;
}

// The steps run in order: check the base tables, drop an outdated month table, create missing
// tables, install the triggers, compare counts, and rebuild if anything was stale. Creating a
// table or a trigger marks the data stale, because bills written before it existed were never
// counted.
void ensure(Executor &db)
{
    for (const char *table : {"sales", "purchases", "sale_items"}) {
        if (!DatabaseMigrations::tableExists(db, L(table)))
            return; // a store of another shape, opened as it is
    }
    bool stale = false;
    // A month table without balance_amount is dropped, so the create loop below remakes it in the
    // current shape and forces a rebuild.
    if (DatabaseMigrations::tableExists(db, L(kMonthCounts)) &&
        !DatabaseMigrations::hasColumn(db, L(kMonthCounts), QStringLiteral("balance_amount"))) {
        db.execute(QStringLiteral("DROP TABLE bill_month_counts")); // counts only, from an earlier version
    }
    const QString billSums = QStringLiteral("bills INTEGER NOT NULL, total_amount REAL NOT NULL, "
                                            "paid_amount REAL NOT NULL, balance_amount REAL NOT NULL");
    const std::array<std::pair<const char *, QString>, 2> billTables = {{
        {kMonthCounts,
         QStringLiteral("kind TEXT NOT NULL, month TEXT NOT NULL, payment_status TEXT NOT NULL, "
                        "%1, PRIMARY KEY (kind, month, payment_status)")
             .arg(billSums)},
        {kPartyTotals, QStringLiteral("kind TEXT NOT NULL, party_id INTEGER NOT NULL, %1, "
                                      "PRIMARY KEY (kind, party_id)")
                           .arg(billSums)},
    }};
    for (const auto &[table, columns] : billTables) {
        if (!DatabaseMigrations::tableExists(db, L(table))) {
            // WITHOUT ROWID stores each row under its composite primary key, which is the key the
            // upserts conflict on.
            db.execute(QStringLiteral("CREATE TABLE %1 (%2) WITHOUT ROWID").arg(L(table), columns));
            stale = true;
        }
    }
    for (const LineTotals &t : kLineTotals) {
        if (!DatabaseMigrations::tableExists(db, L(t.table))) {
            db.execute(QStringLiteral("CREATE TABLE %1 (%2 %3 NOT NULL PRIMARY KEY, lines INTEGER NOT NULL, "
                                      "total_amount REAL NOT NULL, total_cost REAL NOT NULL, "
                                      "profit REAL NOT NULL) WITHOUT ROWID")
                           .arg(L(t.table), L(t.key), L(t.keyType)));
            stale = true;
        }
    }
    for (const Kind &k : kKinds) {
        if (!DatabaseMigrations::tableExists(db, L(k.searchTable))) {
            // The index stores only tokens and reads invoice numbers from the base table by id.
            // The trigram tokenizer lets MATCH find any run of three or more characters, which is
            // why invoicePhrase rejects shorter text.
            db.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(invoice_number, content='%2', "
                                      "content_rowid='id', tokenize='trigram')")
                           .arg(L(k.searchTable), L(k.table)));
            stale = true;
        }
        for (const Trigger &t : triggersOf(k))
            stale = ensureTrigger(db, t) || stale; // bills written while it was missing were not counted
    }
    for (const Trigger &t : lineTriggers())
        stale = ensureTrigger(db, t) || stale;
    // For each kind, the bill count must equal the sum of bills stored in both summary tables. For
    // example, 120 sales against month counts summing to 118 forces a rebuild. The loop stops
    // checking at the first mismatch.
    for (const Kind &k : kKinds) {
        const std::int64_t bills = number(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(L(k.table)));
        for (const auto &[table, columns] : billTables) {
            if (stale)
                break;
            stale =
                bills != number(db, QStringLiteral("SELECT COALESCE(SUM(bills), 0) FROM %1 WHERE kind = '%2'")
                                        .arg(L(table), L(k.kind)));
        }
    }
    // Each of the four line tables must sum to the number of sale_items rows.
    const std::int64_t lines = number(db, QStringLiteral("SELECT COUNT(*) FROM sale_items"));
    for (const LineTotals &t : kLineTotals) {
        if (stale)
            break;
        stale = lines != number(db, QStringLiteral("SELECT COALESCE(SUM(lines), 0) FROM %1").arg(L(t.table)));
    }
    if (stale)
        rebuild(db);
}

// Empties each summary table and refills it from the base tables with the same key expressions the
// triggers use, so the result matches what the triggers would have built. The FTS5 'rebuild'
// command re-reads every invoice number from the content table.
void rebuild(Executor &db)
{
    db.execute(QStringLiteral("DELETE FROM bill_month_counts"));
    db.execute(QStringLiteral("DELETE FROM %1").arg(L(kPartyTotals)));
    for (const Kind &k : kKinds) {
        const QString sums =
            QStringLiteral("COUNT(*), COALESCE(SUM(b.total_amount), 0), "
                           "COALESCE(SUM(b.paid_amount), 0), COALESCE(SUM(b.balance_amount), 0)");
        db.execute(QStringLiteral("INSERT INTO bill_month_counts (kind, month, payment_status, bills, "
                                  "total_amount, paid_amount, balance_amount) "
                                  "SELECT '%1', %2, %3, %4 FROM %5 b GROUP BY 2, 3")
                       .arg(L(k.kind), monthOf(k, "b"), statusOf("b"), sums, L(k.table)));
        db.execute(QStringLiteral("INSERT INTO %1 (kind, party_id, bills, total_amount, paid_amount, "
                                  "balance_amount) SELECT '%2', %3, %4 FROM %5 b GROUP BY 2")
                       .arg(L(kPartyTotals), L(k.kind), partyOf(k, "b"), sums, L(k.table)));
        db.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(L(k.searchTable)));
    }
    for (const LineTotals &t : kLineTotals) {
        db.execute(QStringLiteral("DELETE FROM %1").arg(L(t.table)));
        // WHERE 1 keeps every line that has a sale; lines without a matching sale drop out of the
        // join and count nowhere, as they do in the triggers.
        db.execute(
            addLines(t, QStringLiteral("FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE 1"), ""));
    }
}
// Text shorter than three characters gives an empty phrase, because no trigram can match it.
// Otherwise the text is wrapped as one FTS5 string with inner quotes doubled: AB"1 becomes
// "AB""1".
QString invoicePhrase(const QString &text)
{
    if (text.size() < 3)
        return {};
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Returns true when at least one row matches. The phrase is bound as a parameter; only the table
// name is formatted into the SQL.
bool anyInvoiceHolds(SqliteConnection &db, const char *searchTable, const QString &phrase)
{
    Statement stmt =
        db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT 1").arg(L(searchTable)));
    stmt.bindAll({phrase});
    return stmt.step();
}

// Walks the (key, rows) pairs from the oldest or the newest key and skips whole months while the
// offset covers them. For example, with offset 7 and oldest-first counts 5 and 3, the first month
// is skipped, leaving offset 2, and the walk stops at the second because 3 > 2. The bound is then
// prefixUpperBound of the skipped key.
MonthSkip skipMonths(std::vector<std::pair<QString, std::int64_t>> months, std::int64_t offset,
                     bool fromOldest, qsizetype keyLength)
{
    // Pairs sort by key first, and "yyyy-MM" text sorts in date order.
    std::sort(months.begin(), months.end());
    if (!fromOldest)
        std::reverse(months.begin(), months.end());
    // Only whole "yyyy-MM" (or "yyyy-MM-dd") keys bound their dates on both sides; the walk stops at
    // anything else.
    MonthSkip skip{{}, offset};
    for (const auto &[month, rows] : months) {
        // A month holding exactly the remaining offset is still skipped: offset 5 against a month
        // of 5 leaves 0.
        if (month.size() != keyLength || rows > skip.offset)
            break;
        skip.offset -= rows;
        // Walking from the oldest, the bound is prefixUpperBound of the last skipped key; walking
        // from the newest, it is that key itself.
        skip.bound = fromOldest ? sql_text::prefixUpperBound(month) : month;
    }
    return skip;
}

} // namespace bill_listing
