/*
 * Keeps tables derived from payments current through SQLite triggers, so listings can read counts
 * per method, per party and per day, money per day and per type, and text search over reference
 * numbers without scanning payments. The helper functions build SQL fragments for a trigger row
 * alias ("new" or "old") and a sign or delta, and triggers() assembles them into trigger bodies.
 * ensure creates any missing derived table and trigger. When something was created, or when the
 * tables' payment counts disagree with the payments table, ensure calls rebuild. rebuild
 * recomputes every derived table from the payments in full.
 */
#include "database/payment_listing_index.h"

#include "database/database_migrations.h"
#include "database/derived_tables.h"

#include <array>

namespace payment_listing {
namespace {

// A payment counts as inflow when payment_type is "receipt" in any letter case, or when
// reference_type is exactly "Sale". COALESCE turns NULLs into '', so the test is false rather than
// NULL.
QString inflow(const char *row)
{
    return QStringLiteral("(COALESCE(LOWER(%1.payment_type), '') = 'receipt' OR "
                          "COALESCE(%1.reference_type, '') = 'Sale')")
        .arg(QLatin1String(row));
}

QString addOne(const char *row, const char *delta)
{
    // delta is "1" or "-1", and the upsert adds it to the method's count, creating the row on
    // first use. A NULL method is counted under ''.
    return QStringLiteral("INSERT INTO payment_method_counts (method, payments) "
                          "VALUES (COALESCE(%1.payment_method, ''), %2) ON CONFLICT (method) "
                          "DO UPDATE SET payments = payments + excluded.payments;")
        .arg(QLatin1String(row), QLatin1String(delta));
}

// The money of payment `row` ("new" or "old") added to its day's flows, or taken away (sign "-"). Money in
// is a receipt or a payment against a sale; everything else is money out.
QString addFlow(const char *row, const char *sign)
{
    // The sign prefixes every value, so with "-" a day seen for the first time gets a row of
    // negative figures. Example: deleting a 50 payment of type "Receipt" adds (−1, −50, 0) to its
    // day, and a 50 "Paid" purchase payment adds (−1, 0, −50). The day key is the first 10
    // characters of payment_date.
    return QStringLiteral(
               "INSERT INTO payment_day_flows (day, payments, money_in, money_out) "
               "VALUES (COALESCE(substr(%1.payment_date, 1, 10), ''), %2 1, "
               "%2 CASE WHEN %3 THEN COALESCE(%1.amount, 0) ELSE 0 END, "
               "%2 CASE WHEN %3 THEN 0 ELSE COALESCE(%1.amount, 0) END) ON CONFLICT (day) "
               "DO UPDATE SET payments = payments + excluded.payments, "
               "money_in = money_in + excluded.money_in, money_out = money_out + excluded.money_out;")
        .arg(QLatin1String(row), QLatin1String(sign), inflow(row));
}

// The amount of payment `row` ("new" or "old") added to its type's total, or taken away (sign "-").
QString addType(const char *row, const char *sign)
{
    // Example: changing an amount from 30 to 45 runs this once with old and "-", then once with
    // new and "". The type's total moves by −30 and then +45, and its count nets to 0.
    return QStringLiteral("INSERT INTO payment_type_totals (payment_type, payments, amount) "
                          "VALUES (COALESCE(%1.payment_type, ''), %2 1, %2 COALESCE(%1.amount, 0)) "
                          "ON CONFLICT (payment_type) DO UPDATE SET payments = payments + excluded.payments, "
                          "amount = amount + excluded.amount;")
        .arg(QLatin1String(row), QLatin1String(sign));
}

QString searchInsert()
{
    // The payment's id is used as the rowid, so search hits map straight back to payments.id, and
    // both texts are indexed in lowercase.
    return QStringLiteral("INSERT INTO payment_search (rowid, reference_number, payment_method) "
                          "VALUES (new.id, lower(new.reference_number), lower(new.payment_method));");
}

// A contentless table forgets a row only when given the texts it was indexed with.
QString searchDelete()
{
    // For a contentless table, FTS5 needs the 'delete' command to repeat the indexed values
    // exactly. This repeats the same lowercasing that searchInsert applied.
    return QStringLiteral(
        "INSERT INTO payment_search (payment_search, rowid, reference_number, payment_method) "
        "VALUES ('delete', old.id, lower(old.reference_number), lower(old.payment_method));");
}

// A payment's bill kind ("Sale", "Purchase", "" for anything else) and the party of its bill (0 when
// there is none or the bill is missing).
QString kindOf(const char *row)
{
    // Any other reference type, including NULL, becomes ''.
    return QStringLiteral("CASE WHEN %1.reference_type IN ('Sale', 'Purchase') THEN %1.reference_type "
                          "ELSE '' END")
        .arg(QLatin1String(row));
}

QString partyOf(const char *row)
{
    // The bill's party is looked up when the trigger fires. A missing bill or a NULL party gives
    // 0.
    return QStringLiteral(
               "CASE %1.reference_type "
               "WHEN 'Sale' THEN COALESCE((SELECT customer_id FROM sales WHERE id = %1.reference_id), 0) "
               "WHEN 'Purchase' THEN COALESCE((SELECT vendor_id FROM purchases WHERE id = "
               "%1.reference_id), 0) ELSE 0 END")
        .arg(QLatin1String(row));
}

QString addToParty(const char *row, const char *delta)
{
    // Each row adds its delta to the (kind, party, method) count. The bill lookup from partyOf
    // runs inside this insert, so it sees the bill as it is at that moment.
    return QStringLiteral("INSERT INTO payment_party_counts (kind, party_id, method, payments) "
                          "VALUES (%1, %2, COALESCE(%3.payment_method, ''), %4) "
                          "ON CONFLICT (kind, party_id, method) DO UPDATE SET payments = payments + "
                          "excluded.payments;")
        .arg(kindOf(row), partyOf(row), QLatin1String(row), QLatin1String(delta));
}

// The payments of bill `row` of `table` counted under `party` instead of `from`.
QString movePayments(const char *kind, const char *row, const QString &from, const QString &to)
{
    // This builds two statements: one subtracts the bill's payments from `from` (sign "-" before
    // COUNT), and the other adds them to `to`. GROUP BY 3 groups by the method column, so each
    // method is moved separately, and a bill with no payments inserts nothing. Example: a sale
    // moved from customer 4 to 9 with two cash payments gives (Sale, 4, cash) −2 and (Sale, 9,
    // cash) +2.
    QString sql;
    for (const auto &[party, sign] : {std::pair{from, "-"}, std::pair{to, ""}}) {
        sql += QStringLiteral("INSERT INTO payment_party_counts (kind, party_id, method, payments) "
                              "SELECT '%1', %2, COALESCE(p.payment_method, ''), %3COUNT(*) FROM payments p "
                              "WHERE p.reference_type = '%1' AND p.reference_id = %4.id GROUP BY 3 "
                              "ON CONFLICT (kind, party_id, method) DO UPDATE SET payments = payments + "
                              "excluded.payments;")
                   .arg(QLatin1String(kind), party, QLatin1String(sign), QLatin1String(row));
    }
    return sql;
}

using derived_tables::ensureTrigger;
using derived_tables::number;
using derived_tables::Trigger;

std::array<Trigger, 19> triggers()
{
    // Each derived table has insert, delete and update triggers. An update subtracts the old row's
    // share and adds the new one, and fires only on the columns that feed that table. The sale and
    // purchase triggers keep party counts right when a bill is created, changes party or is
    // deleted.
    return {{
        {QStringLiteral("payment_parties_insert"),
         QStringLiteral("AFTER INSERT ON payments BEGIN ") + addToParty("new", "1") + QStringLiteral(" END")},
        {QStringLiteral("payment_parties_delete"), QStringLiteral("AFTER DELETE ON payments BEGIN ") +
                                                       addToParty("old", "-1") + QStringLiteral(" END")},
        {QStringLiteral("payment_parties_update"),
         QStringLiteral("AFTER UPDATE OF reference_type, reference_id, payment_method ON payments BEGIN ") +
             addToParty("old", "-1") + addToParty("new", "1") + QStringLiteral(" END")},
        // A bill's payments follow its party; they count under no party while the bill is missing.
        {QStringLiteral("payment_parties_sale_insert"),
         QStringLiteral("AFTER INSERT ON sales BEGIN ") +
             movePayments("Sale", "new", QStringLiteral("0"),
                          QStringLiteral("COALESCE(new.customer_id, 0)")) +
             QStringLiteral(" END")},
        {QStringLiteral("payment_parties_sale_buyer"),
         QStringLiteral("AFTER UPDATE OF customer_id ON sales WHEN old.customer_id IS NOT new.customer_id "
                        "BEGIN ") +
             movePayments("Sale", "new", QStringLiteral("COALESCE(old.customer_id, 0)"),
                          QStringLiteral("COALESCE(new.customer_id, 0)")) +
             QStringLiteral(" END")},
        {QStringLiteral("payment_parties_sale_delete"),
         QStringLiteral("AFTER DELETE ON sales BEGIN ") +
             movePayments("Sale", "old", QStringLiteral("COALESCE(old.customer_id, 0)"),
                          QStringLiteral("0")) +
             QStringLiteral(" END")},
        {QStringLiteral("payment_parties_purchase_insert"),
         QStringLiteral("AFTER INSERT ON purchases BEGIN ") +
             movePayments("Purchase", "new", QStringLiteral("0"),
                          QStringLiteral("COALESCE(new.vendor_id, 0)")) +
             QStringLiteral(" END")},
        {QStringLiteral("payment_parties_purchase_vendor"),
         QStringLiteral("AFTER UPDATE OF vendor_id ON purchases WHEN old.vendor_id IS NOT new.vendor_id "
                        "BEGIN ") +
             movePayments("Purchase", "new", QStringLiteral("COALESCE(old.vendor_id, 0)"),
                          QStringLiteral("COALESCE(new.vendor_id, 0)")) +
             QStringLiteral(" END")},
        {QStringLiteral("payment_parties_purchase_delete"),
         QStringLiteral("AFTER DELETE ON purchases BEGIN ") +
             movePayments("Purchase", "old", QStringLiteral("COALESCE(old.vendor_id, 0)"),
                          QStringLiteral("0")) +
             QStringLiteral(" END")},
        {QStringLiteral("payment_flows_insert"),
         QStringLiteral("AFTER INSERT ON payments BEGIN ") + addFlow("new", "") + QStringLiteral(" END")},
        {QStringLiteral("payment_flows_delete"),
         QStringLiteral("AFTER DELETE ON payments BEGIN ") + addFlow("old", "-") + QStringLiteral(" END")},
        {QStringLiteral("payment_flows_update"),
         QStringLiteral(
             "AFTER UPDATE OF payment_date, amount, payment_type, reference_type ON payments BEGIN ") +
             addFlow("old", "-") + addFlow("new", "") + QStringLiteral(" END")},
        {QStringLiteral("payment_types_insert"),
         QStringLiteral("AFTER INSERT ON payments BEGIN ") + addType("new", "") + QStringLiteral(" END")},
        {QStringLiteral("payment_types_delete"),
         QStringLiteral("AFTER DELETE ON payments BEGIN ") + addType("old", "-") + QStringLiteral(" END")},
        {QStringLiteral("payment_types_update"),
         QStringLiteral("AFTER UPDATE OF amount, payment_type ON payments BEGIN ") + addType("old", "-") +
             addType("new", "") + QStringLiteral(" END")},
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
    // Names that begin with the search table's name plus '_' also match, which covers the shadow
    // tables FTS5 keeps, such as payment_search_docsize.
    return name == QLatin1String(kMethodCounts) || name == QLatin1String(kDayFlows) ||
           name == QLatin1String(kTypeTotals) || name == QLatin1String(kPartyCounts) ||
           name == QLatin1String(kSearch) || name.startsWith(QLatin1String(kSearch) + QLatin1Char('_'));
}

void ensure(Executor &db)
{
    // When any base table is absent, nothing is created and no trigger is installed.
    for (const char *table : {"payments", "sales", "purchases"}) {
        if (!DatabaseMigrations::tableExists(db, QLatin1String(table)))
            return; // a store of another shape, opened as it is
    }
    // stale records whether the derived tables may be out of step with payments. A newly created
    // table starts empty and so always needs filling.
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
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kPartyCounts))) {
        db.execute(
            QStringLiteral("CREATE TABLE payment_party_counts (kind TEXT NOT NULL, party_id INTEGER NOT "
                           "NULL, method TEXT NOT NULL, payments INTEGER NOT NULL, "
                           "PRIMARY KEY (kind, party_id, method)) WITHOUT ROWID"));
        stale = true;
    }
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kTypeTotals))) {
        db.execute(QStringLiteral("CREATE TABLE payment_type_totals (payment_type TEXT NOT NULL PRIMARY KEY, "
                                  "payments INTEGER NOT NULL, amount REAL NOT NULL) WITHOUT ROWID"));
        stale = true;
    }
    if (!DatabaseMigrations::tableExists(db, QLatin1String(kSearch))) {
        // content='' makes the table contentless, so it keeps only the index. Row deletes
        // therefore need the original texts, and clearing it needs 'delete-all'.
        db.execute(QStringLiteral("CREATE VIRTUAL TABLE payment_search USING fts5(reference_number, "
                                  "payment_method, content='', tokenize='trigram case_sensitive 1')"));
        stale = true;
    }
    for (const Trigger &t : triggers())
        stale = ensureTrigger(db, t) || stale; // payments written while it was missing were not counted
    if (!stale) {
        // Each payment adds exactly 1 to the payments column of every counting table. Each of
        // these sums must therefore equal COUNT(*) of payments, and the search index must hold one
        // docsize row per payment.
        const std::int64_t counted =
            number(db, QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM payment_method_counts"));
        stale = number(db, QStringLiteral("SELECT COUNT(*) FROM payments")) != counted ||
                number(db, QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM payment_day_flows")) !=
                    counted ||
                number(db, QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM payment_party_counts")) !=
                    counted ||
                number(db, QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM payment_type_totals")) !=
                    counted ||
                number(db, QStringLiteral("SELECT COUNT(*) FROM payment_search_docsize")) != counted;
    }
    // Any mismatch rebuilds every derived table, not only the one that disagrees.
    if (stale)
        rebuild(db);
}

void rebuild(Executor &db)
{
    // Each table is emptied and then refilled from payments, grouped by the same keys its triggers
    // use. The result equals what the triggers would have accumulated.
    db.execute(QStringLiteral("DELETE FROM payment_method_counts"));
    db.execute(QStringLiteral("INSERT INTO payment_method_counts (method, payments) "
                              "SELECT COALESCE(payment_method, ''), COUNT(*) FROM payments GROUP BY 1"));
    db.execute(QStringLiteral("DELETE FROM payment_party_counts"));
    // partyOf reads the bills as they stand now, which is the party the sale and purchase triggers
    // would have moved the payments to.
    db.execute(QStringLiteral("INSERT INTO payment_party_counts (kind, party_id, method, payments) "
                              "SELECT %1, %2, COALESCE(p.payment_method, ''), COUNT(*) FROM payments p "
                              "GROUP BY 1, 2, 3")
                   .arg(kindOf("p"), partyOf("p")));
    db.execute(QStringLiteral("DELETE FROM payment_day_flows"));
    // The CASE without ELSE yields NULL for payments going the other way, which SUM skips.
    // COALESCE turns a day with no such payments into 0.
    db.execute(QStringLiteral("INSERT INTO payment_day_flows (day, payments, money_in, money_out) "
                              "SELECT COALESCE(substr(p.payment_date, 1, 10), ''), COUNT(*), "
                              "COALESCE(SUM(CASE WHEN %1 THEN COALESCE(p.amount, 0) END), 0), "
                              "COALESCE(SUM(CASE WHEN %1 THEN NULL ELSE COALESCE(p.amount, 0) END), 0) "
                              "FROM payments p GROUP BY 1")
                   .arg(inflow("p")));
    db.execute(QStringLiteral("DELETE FROM payment_type_totals"));
    db.execute(
        QStringLiteral("INSERT INTO payment_type_totals (payment_type, payments, amount) "
                       "SELECT COALESCE(payment_type, ''), COUNT(*), COALESCE(SUM(COALESCE(amount, 0)), 0) "
                       "FROM payments GROUP BY 1"));
    // 'delete-all' empties the contentless index in one command, since its rows cannot be removed
    // one by one without their texts.
    db.execute(QStringLiteral("INSERT INTO payment_search (payment_search) VALUES ('delete-all')"));
    db.execute(QStringLiteral("INSERT INTO payment_search (rowid, reference_number, payment_method) "
                              "SELECT id, lower(reference_number), lower(payment_method) FROM payments"));
}

QString searchPhrase(const QString &text)
{
    // This counts code points, not UTF-16 units, so a character outside the Basic Multilingual
    // Plane counts once. Below three characters no trigram can match, and an empty string is
    // returned.
    if (text.toUcs4().size() < 3)
        return {};
    QString quoted = text;
    // Doubling each double quote and wrapping the whole text in quotes makes FTS5 read it as a
    // single literal phrase, so words such as OR and characters such as * lose any special
    // meaning. Example: ab"c becomes "ab""c".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace payment_listing
