#include "database/payment_listing_index.h"

#include "database/database_migrations.h"
#include "database/derived_tables.h"

#include <array>

namespace payment_listing {
namespace {

QString addOne(const char *row, const char *delta)
{
    return QStringLiteral("INSERT INTO payment_method_counts (method, payments) "
                          "VALUES (COALESCE(%1.payment_method, ''), %2) ON CONFLICT (method) "
                          "DO UPDATE SET payments = payments + excluded.payments;")
        .arg(QLatin1String(row), QLatin1String(delta));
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

std::array<Trigger, 4> triggers()
{
    return {{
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
    return name == QLatin1String(kMethodCounts) || name == QLatin1String(kSearch) ||
           name.startsWith(QLatin1String(kSearch) + QLatin1Char('_'));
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
