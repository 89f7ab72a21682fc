#include "database/bill_listing_index.h"

#include "database/database_migrations.h"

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

QString addOne(const Kind &k, const char *row, const char *delta)
{
    return QStringLiteral("INSERT INTO bill_month_counts (kind, month, payment_status, bills) "
                          "VALUES ('%1', %2, %3, %4) ON CONFLICT (kind, month, payment_status) "
                          "DO UPDATE SET bills = bills + excluded.bills;")
        .arg(L(k.kind), monthOf(k, row), statusOf(row), L(delta));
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

struct Trigger
{
    QString name;
    QString body;
};

std::array<Trigger, 4> triggersOf(const Kind &k)
{
    const QString table = L(k.table);
    const QString prefix = QStringLiteral("bill_listing_%1_").arg(table);
    return {{
        {prefix + QStringLiteral("insert"), QStringLiteral("AFTER INSERT ON %1 BEGIN ").arg(table) +
                                                addOne(k, "new", "1") + searchInsert(k) +
                                                QStringLiteral(" END")},
        {prefix + QStringLiteral("delete"), QStringLiteral("AFTER DELETE ON %1 BEGIN ").arg(table) +
                                                addOne(k, "old", "-1") + searchDelete(k) +
                                                QStringLiteral(" END")},
        {prefix + QStringLiteral("move"),
         QStringLiteral("AFTER UPDATE OF %1, payment_status ON %2 BEGIN ").arg(L(k.dateColumn), table) +
             addOne(k, "old", "-1") + addOne(k, "new", "1") + QStringLiteral(" END")},
        {prefix + QStringLiteral("renumber"),
         QStringLiteral("AFTER UPDATE OF id, invoice_number ON %1 BEGIN ").arg(table) + searchDelete(k) +
             searchInsert(k) + QStringLiteral(" END")},
    }};
}

bool triggerExists(Executor &db, const QString &name)
{
    return !db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                        {name})
                .empty();
}

std::int64_t number(Executor &db, const QString &sql)
{
    const Rows rows = db.rawQuery(sql);
    if (rows.empty() || rows.front().empty())
        return 0;
    const Value &v = rows.front().cells().front().second;
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

} // namespace

bool isDerivedTable(const QString &name)
{
    if (name == QLatin1String(kMonthCounts))
        return true;
    for (const Kind &k : kKinds) {
        if (name == QLatin1String(k.searchTable) || name.startsWith(L(k.searchTable) + QLatin1Char('_')))
            return true;
    }
    return false;
}

void ensure(Executor &db)
{
    for (const Kind &k : kKinds) {
        if (!DatabaseMigrations::tableExists(db, L(k.table)))
            return; // a store of another shape, opened as it is
    }
    bool stale = false;
    if (!DatabaseMigrations::tableExists(db, L(kMonthCounts))) {
        db.execute(QStringLiteral("CREATE TABLE bill_month_counts (kind TEXT NOT NULL, month TEXT NOT NULL, "
                                  "payment_status TEXT NOT NULL, bills INTEGER NOT NULL, "
                                  "PRIMARY KEY (kind, month, payment_status)) WITHOUT ROWID"));
        stale = true;
    }
    for (const Kind &k : kKinds) {
        if (!DatabaseMigrations::tableExists(db, L(k.searchTable))) {
            db.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(invoice_number, content='%2', "
                                      "content_rowid='id', tokenize='trigram')")
                           .arg(L(k.searchTable), L(k.table)));
            stale = true;
        }
        for (const Trigger &t : triggersOf(k)) {
            if (!triggerExists(db, t.name)) {
                db.execute(QStringLiteral("CREATE TRIGGER %1 %2").arg(t.name, t.body));
                stale = true; // bills written while it was missing were not counted
            }
        }
    }
    for (const Kind &k : kKinds) {
        if (stale)
            break;
        stale =
            number(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(L(k.table))) !=
            number(db,
                   QStringLiteral("SELECT COALESCE(SUM(bills), 0) FROM bill_month_counts WHERE kind = '%1'")
                       .arg(L(k.kind)));
    }
    if (stale)
        rebuild(db);
}

void rebuild(Executor &db)
{
    db.execute(QStringLiteral("DELETE FROM bill_month_counts"));
    for (const Kind &k : kKinds) {
        db.execute(QStringLiteral("INSERT INTO bill_month_counts (kind, month, payment_status, bills) "
                                  "SELECT '%1', %2, %3, COUNT(*) FROM %4 b GROUP BY 2, 3")
                       .arg(L(k.kind), monthOf(k, "b"), statusOf("b"), L(k.table)));
        db.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(L(k.searchTable)));
    }
}

QString invoicePhrase(const QString &text)
{
    if (text.size() < 3)
        return {};
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace bill_listing
