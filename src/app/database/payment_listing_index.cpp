#include "database/payment_listing_index.h"

#include "database/database_migrations.h"
#include "database/derived_tables.h"

#include <array>

namespace payment_listing {
namespace {

QString inflow(const char *row)
{
    return QStringLiteral("(COALESCE(LOWER(%1.payment_type), '') = 'receipt' OR "
                          "COALESCE(%1.reference_type, '') = 'Sale')")
        .arg(QLatin1String(row));
}

QString addOne(const char *row, const char *delta)
{
    return QStringLiteral("INSERT INTO payment_method_counts (method, payments) "
                          "VALUES (COALESCE(%1.payment_method, ''), %2) ON CONFLICT (method) "
                          "DO UPDATE SET payments = payments + excluded.payments;")
        .arg(QLatin1String(row), QLatin1String(delta));
}

// The money of payment `row` ("new" or "old") added to its day's flows, or taken away (sign "-"). Money in
// is a receipt or a payment against a sale; everything else is money out.
QString addFlow(const char *row, const char *sign)
{
    return QStringLiteral(
               "INSERT INTO payment_day_flows (day, payments, money_in, money_out) "
               "VALUES (COALESCE(substr(%1.payment_date, 1, 10), ''), %2 1, "
               "%2 CASE WHEN %3 THEN COALESCE(%1.amount, 0) ELSE 0 END, "
               "%2 CASE WHEN %3 THEN 0 ELSE COALESCE(%1.amount, 0) END) ON CONFLICT (day) "
               "DO UPDATE SET payments = payments + excluded.payments, "
               "money_in = money_in + excluded.money_in, money_out = money_out + excluded.money_out;")
        .arg(QLatin1String(row), QLatin1String(sign), inflow(row));
}

QString searchInsert()
{
    return QStringLiteral("INSERT INTO payment_search (rowid, reference_number, payment_method) "
                          "VALUES (new.id, lower(new.reference_number), lower(new.payment_method));");
}

// A contentless table forgets a row only when given the texts it was indexed with.
QString searchDelete()
{
    return QStringLiteral(
        "INSERT INTO payment_search (payment_search, rowid, reference_number, payment_method) "
        "VALUES ('delete', old.id, lower(old.reference_number), lower(old.payment_method));");
}

using derived_tables::ensureTrigger;
using derived_tables::number;
using derived_tables::Trigger;

std::array<Trigger, 7> triggers()
{
    return {{
        {QStringLiteral("payment_flows_insert"),
         QStringLiteral("AFTER INSERT ON payments BEGIN ") + addFlow("new", "") + QStringLiteral(" END")},
        {QStringLiteral("payment_flows_delete"),
         QStringLiteral("AFTER DELETE ON payments BEGIN ") + addFlow("old", "-") + QStringLiteral(" END")},
        {QStringLiteral("payment_flows_update"),
         QStringLiteral(
             "AFTER UPDATE OF payment_date, amount, payment_type, reference_type ON payments BEGIN ") +
             addFlow("old", "-") + addFlow("new", "") + QStringLiteral(" END")},
        {QStringLiteral("payment_listing_insert"), QStringLiteral("AFTER INSERT ON payments BEGIN ") +
                                                       addOne("new", "1") + searchInsert() +
                                                       QStringLiteral(" END")},
        {QStringLiteral("payment_listing_delete"), QStringLiteral("AFTER DELETE ON payments BEGIN ") +
                                                       addOne("old", "-1") + searchDelete() +
                                                       QStringLiteral(" END")},
        {QStringLiteral("payment_listing_method"),
         QStringLiteral("AFTER UPDATE OF payment_method ON payments BEGIN ") + addOne("old", "-1") +
             addOne("new", "1") + QStringLiteral(" END")},
        {QStringLiteral("payment_listing_texts"),
         QStringLiteral("AFTER UPDATE OF id, reference_number, payment_method ON payments BEGIN ") +
             searchDelete() + searchInsert() + QStringLiteral(" END")},
    }};
}

} // namespace

bool isDerivedTable(const QString &name)
{
    return name == QLatin1String(kMethodCounts) || name == QLatin1String(kDayFlows) ||
           name == QLatin1String(kSearch) || name.startsWith(QLatin1String(kSearch) + QLatin1Char('_'));
}

void ensure(Executor &db)
{
    if (!DatabaseMigrations::tableExists(db, QStringLiteral("payments")))
        return; // a store of another shape, opened as it is
    bool stale = false;
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kMethodCounts))) {
        db.execute(QStringLiteral("CREATE TABLE payment_method_counts (method TEXT NOT NULL, "
                                  "payments INTEGER NOT NULL, PRIMARY KEY (method)) WITHOUT ROWID"));
        stale = true;
    }
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kDayFlows))) {
        db.execute(
            QStringLiteral("CREATE TABLE payment_day_flows (day TEXT NOT NULL PRIMARY KEY, "
                           "payments INTEGER NOT NULL, money_in REAL NOT NULL, money_out REAL NOT NULL) "
                           "WITHOUT ROWID"));
        stale = true;
    }
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kSearch))) {
        db.execute(QStringLiteral("CREATE VIRTUAL TABLE payment_search USING fts5(reference_number, "
                                  "payment_method, content='', tokenize='trigram case_sensitive 1')"));
        stale = true;
    }
    for (const Trigger &t : triggers())
        stale = ensureTrigger(db, t) || stale; // payments written while it was missing were not counted
    if (!stale) {
        const std::int64_t counted =
            number(db, QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM payment_method_counts"));
        stale = number(db, QStringLiteral("SELECT COUNT(*) FROM payments")) != counted ||
                number(db, QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM payment_day_flows")) !=
                    counted ||
                number(db, QStringLiteral("SELECT COUNT(*) FROM payment_search_docsize")) != counted;
    }
    if (stale)
        rebuild(db);
}

void rebuild(Executor &db)
{
    db.execute(QStringLiteral("DELETE FROM payment_method_counts"));
    db.execute(QStringLiteral("INSERT INTO payment_method_counts (method, payments) "
                              "SELECT COALESCE(payment_method, ''), COUNT(*) FROM payments GROUP BY 1"));
    db.execute(QStringLiteral("DELETE FROM payment_day_flows"));
    db.execute(QStringLiteral("INSERT INTO payment_day_flows (day, payments, money_in, money_out) "
                              "SELECT COALESCE(substr(p.payment_date, 1, 10), ''), COUNT(*), "
                              "COALESCE(SUM(CASE WHEN %1 THEN COALESCE(p.amount, 0) END), 0), "
                              "COALESCE(SUM(CASE WHEN %1 THEN NULL ELSE COALESCE(p.amount, 0) END), 0) "
                              "FROM payments p GROUP BY 1")
                   .arg(inflow("p")));
    db.execute(QStringLiteral("INSERT INTO payment_search (payment_search) VALUES ('delete-all')"));
    db.execute(QStringLiteral("INSERT INTO payment_search (rowid, reference_number, payment_method) "
                              "SELECT id, lower(reference_number), lower(payment_method) FROM payments"));
}

QString searchPhrase(const QString &text)
{
    if (text.toUcs4().size() < 3)
        return {};
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace payment_listing
