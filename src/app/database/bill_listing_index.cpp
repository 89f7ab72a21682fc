#include "database/bill_listing_index.h"

#include "database/database_migrations.h"
#include "database/derived_tables.h"
#include "database/sql_text.h"

#include <algorithm>
#include <array>

namespace bill_listing {
namespace {

struct Kind
{
    const char *kind;
    const char *table;
    const char *dateColumn;
    const char *searchTable;
};
const std::array<Kind, 2> kKinds = {{
    {"Sale", "sales", "sale_date", kSalesInvoiceSearch},
    {"Purchase", "purchases", "purchase_date", kPurchasesInvoiceSearch},
}};

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

QString monthOf(const Kind &k, const char *row)
{
    return QStringLiteral("COALESCE(substr(%1.%2, 1, 7), '')").arg(L(row), L(k.dateColumn));
}

QString statusOf(const char *row)
{
    return QStringLiteral("COALESCE(%1.payment_status, '')").arg(L(row));
}

// Adds the bill `row` ("new" or "old") to its month's count and sums, or takes it away (sign "-").
QString addOne(const Kind &k, const char *row, const char *sign)
{
    const QString r = L(row);
    const QString s = L(sign);
    return QStringLiteral("INSERT INTO bill_month_counts (kind, month, payment_status, bills, total_amount, "
                          "paid_amount, balance_amount) VALUES ('%1', %2, %3, %4%5, "
                          "%4COALESCE(%6.total_amount, 0), %4COALESCE(%6.paid_amount, 0), "
                          "%4COALESCE(%6.balance_amount, 0)) ON CONFLICT (kind, month, payment_status) "
                          "DO UPDATE SET bills = bills + excluded.bills, "
                          "total_amount = total_amount + excluded.total_amount, "
                          "paid_amount = paid_amount + excluded.paid_amount, "
                          "balance_amount = balance_amount + excluded.balance_amount;")
        .arg(L(k.kind), monthOf(k, row), statusOf(row), s, QStringLiteral("1"), r);
}

// Adds the sale lines chosen by `from` (a FROM ... WHERE over sale_items i and sales s) to their months,
// or takes them away (sign "-").
QString addLines(const QString &month, const QString &from, const char *sign)
{
    const QString s = L(sign);
    return QStringLiteral(
               "INSERT INTO sale_line_month_totals (month, lines, total_amount, total_cost, profit) "
               "SELECT %1, %2COUNT(*), %2COALESCE(SUM(i.total_amount), 0), "
               "%2COALESCE(SUM(i.total_cost), 0), %2COALESCE(SUM(i.profit), 0) %3 GROUP BY 1 "
               "ON CONFLICT (month) DO UPDATE SET lines = lines + excluded.lines, "
               "total_amount = total_amount + excluded.total_amount, "
               "total_cost = total_cost + excluded.total_cost, profit = profit + excluded.profit;")
        .arg(month, s, from);
}

// One line ("new" or "old"), in the month of its sale; nothing while its sale is missing.
QString addLine(const char *row, const char *sign)
{
    const QString r = L(row);
    return QStringLiteral(
               "INSERT INTO sale_line_month_totals (month, lines, total_amount, total_cost, profit) "
               "SELECT COALESCE(substr(s.sale_date, 1, 7), ''), %1 1, %1 COALESCE(%2.total_amount, 0), "
               "%1 COALESCE(%2.total_cost, 0), %1 COALESCE(%2.profit, 0) FROM sales s "
               "WHERE s.id = %2.sale_id "
               "ON CONFLICT (month) DO UPDATE SET lines = lines + excluded.lines, "
               "total_amount = total_amount + excluded.total_amount, "
               "total_cost = total_cost + excluded.total_cost, profit = profit + excluded.profit;")
        .arg(L(sign), r);
}

QString searchInsert(const Kind &k)
{
    return QStringLiteral("INSERT INTO %1 (rowid, invoice_number) VALUES (new.id, new.invoice_number);")
        .arg(L(k.searchTable));
}

QString searchDelete(const Kind &k)
{
    return QStringLiteral(
               "INSERT INTO %1 (%1, rowid, invoice_number) VALUES ('delete', old.id, old.invoice_number);")
        .arg(L(k.searchTable));
}

using derived_tables::ensureTrigger;
using derived_tables::number;
using derived_tables::Trigger;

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
         QStringLiteral("AFTER UPDATE OF %1, payment_status, total_amount, paid_amount, balance_amount ON %2 "
                        "BEGIN ")
                 .arg(L(k.dateColumn), table) +
             addOne(k, "old", "-") + addOne(k, "new", "") + QStringLiteral(" END")},
        {prefix + QStringLiteral("renumber"),
         QStringLiteral("AFTER UPDATE OF id, invoice_number ON %1 BEGIN ").arg(table) + searchDelete(k) +
             searchInsert(k) + QStringLiteral(" END")},
    }};
}

// The sale lines' month totals follow the lines and the moves and deletions of their sales.
std::array<Trigger, 5> lineTriggers()
{
    const QString oldMonth = QStringLiteral("COALESCE(substr(old.sale_date, 1, 7), '')");
    const QString newMonth = QStringLiteral("COALESCE(substr(new.sale_date, 1, 7), '')");
    const QString linesOf = QStringLiteral("FROM sale_items i WHERE i.sale_id = %1.id");
    return {{
        {QStringLiteral("sale_line_totals_insert"),
         QStringLiteral("AFTER INSERT ON sale_items BEGIN ") + addLine("new", "") + QStringLiteral(" END")},
        {QStringLiteral("sale_line_totals_delete"),
         QStringLiteral("AFTER DELETE ON sale_items BEGIN ") + addLine("old", "-") + QStringLiteral(" END")},
        {QStringLiteral("sale_line_totals_update"),
         QStringLiteral("AFTER UPDATE OF sale_id, total_amount, total_cost, profit ON sale_items BEGIN ") +
             addLine("old", "-") + addLine("new", "") + QStringLiteral(" END")},
        // A sale's lines move with its date.
        {QStringLiteral("sale_line_totals_sale_move"),
         QStringLiteral("AFTER UPDATE OF sale_date ON sales WHEN %1 <> %2 BEGIN ").arg(oldMonth, newMonth) +
             addLines(oldMonth, linesOf.arg(QStringLiteral("old")), "-") +
             addLines(newMonth, linesOf.arg(QStringLiteral("new")), "") + QStringLiteral(" END")},
        // A sale deleted before its lines (foreign keys off) takes them away; they count nowhere after.
        {QStringLiteral("sale_line_totals_sale_delete"),
         QStringLiteral("BEFORE DELETE ON sales BEGIN ") +
             addLines(oldMonth, linesOf.arg(QStringLiteral("old")), "-") + QStringLiteral(" END")},
    }};
}

} // namespace

bool isDerivedTable(const QString &name)
{
    if (name == QLatin1String(kMonthCounts) || name == QLatin1String(kSaleLineMonthTotals))
        return true;
    for (const Kind &k : kKinds) {
        if (name == QLatin1String(k.searchTable) || name.startsWith(L(k.searchTable) + QLatin1Char('_')))
            return true;
    }
    return false;
}

void ensure(Executor &db)
{
    for (const char *table : {"sales", "purchases", "sale_items"}) {
        if (!DatabaseMigrations::tableExists(db, L(table)))
            return; // a store of another shape, opened as it is
    }
    bool stale = false;
    if (DatabaseMigrations::tableExists(db, L(kMonthCounts)) &&
        !DatabaseMigrations::hasColumn(db, L(kMonthCounts), QStringLiteral("balance_amount"))) {
        db.execute(QStringLiteral("DROP TABLE bill_month_counts")); // counts only, from an earlier version
    }
    if (!DatabaseMigrations::tableExists(db, L(kMonthCounts))) {
        db.execute(QStringLiteral("CREATE TABLE bill_month_counts (kind TEXT NOT NULL, month TEXT NOT NULL, "
                                  "payment_status TEXT NOT NULL, bills INTEGER NOT NULL, "
                                  "total_amount REAL NOT NULL, paid_amount REAL NOT NULL, "
                                  "balance_amount REAL NOT NULL, "
                                  "PRIMARY KEY (kind, month, payment_status)) WITHOUT ROWID"));
        stale = true;
    }
    if (!DatabaseMigrations::tableExists(db, L(kSaleLineMonthTotals))) {
        db.execute(QStringLiteral("CREATE TABLE sale_line_month_totals (month TEXT NOT NULL PRIMARY KEY, "
                                  "lines INTEGER NOT NULL, total_amount REAL NOT NULL, "
                                  "total_cost REAL NOT NULL, profit REAL NOT NULL) WITHOUT ROWID"));
        stale = true;
    }
    for (const Kind &k : kKinds) {
        if (!DatabaseMigrations::tableExists(db, L(k.searchTable))) {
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
    for (const Kind &k : kKinds) {
        if (stale)
            break;
        stale =
            number(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(L(k.table))) !=
            number(db,
                   QStringLiteral("SELECT COALESCE(SUM(bills), 0) FROM bill_month_counts WHERE kind = '%1'")
                       .arg(L(k.kind)));
    }
    if (!stale)
        stale = number(db, QStringLiteral("SELECT COUNT(*) FROM sale_items")) !=
                number(db, QStringLiteral("SELECT COALESCE(SUM(lines), 0) FROM sale_line_month_totals"));
    if (stale)
        rebuild(db);
}

void rebuild(Executor &db)
{
    db.execute(QStringLiteral("DELETE FROM bill_month_counts"));
    for (const Kind &k : kKinds) {
        db.execute(QStringLiteral("INSERT INTO bill_month_counts (kind, month, payment_status, bills, "
                                  "total_amount, paid_amount, balance_amount) "
                                  "SELECT '%1', %2, %3, COUNT(*), COALESCE(SUM(b.total_amount), 0), "
                                  "COALESCE(SUM(b.paid_amount), 0), COALESCE(SUM(b.balance_amount), 0) "
                                  "FROM %4 b GROUP BY 2, 3")
                       .arg(L(k.kind), monthOf(k, "b"), statusOf("b"), L(k.table)));
        db.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(L(k.searchTable)));
    }
    db.execute(QStringLiteral("DELETE FROM sale_line_month_totals"));
    db.execute(addLines(QStringLiteral("COALESCE(substr(s.sale_date, 1, 7), '')"),
                        QStringLiteral("FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE 1"), ""));
}

QString invoicePhrase(const QString &text)
{
    if (text.size() < 3)
        return {};
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

MonthSkip skipMonths(std::vector<std::pair<QString, std::int64_t>> months, std::int64_t offset,
                     bool fromOldest)
{
    std::sort(months.begin(), months.end());
    if (!fromOldest)
        std::reverse(months.begin(), months.end());
    // Only whole "yyyy-MM" keys bound their dates on both sides; the walk stops at anything else.
    MonthSkip skip{{}, offset};
    for (const auto &[month, rows] : months) {
        if (month.size() != 7 || rows > skip.offset)
            break;
        skip.offset -= rows;
        skip.bound = fromOldest ? sql_text::prefixUpperBound(month) : month;
    }
    return skip;
}

} // namespace bill_listing
