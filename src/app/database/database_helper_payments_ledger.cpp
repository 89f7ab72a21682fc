#include "database/database_helper.h"

#include "database/bill_listing_index.h"
#include "database/payment_listing_index.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <algorithm>

namespace {

using sql_text::Where;

// Party and invoice reference as the ledger shows them; the bills and parties are joined by their keys.
// `payments` names the payments table with its hint.
QString ledgerSelect(const QString &payments)
{
    return QStringLiteral(
               "SELECT p.id, p.reference_type, p.reference_id, p.payment_type, p.amount, p.payment_method, "
               "p.payment_date, p.reference_number, "
               "CASE p.reference_type WHEN 'Sale' THEN c.name WHEN 'Purchase' THEN v.name ELSE 'Direct' END, "
               "CASE p.reference_type WHEN 'Sale' THEN s.invoice_number WHEN 'Purchase' THEN "
               "pu.invoice_number "
               "ELSE p.reference_type || '-' || p.reference_id END "
               "FROM %1 "
               "LEFT JOIN sales s ON p.reference_type = 'Sale' AND s.id = p.reference_id "
               "LEFT JOIN customers c ON c.id = s.customer_id "
               "LEFT JOIN purchases pu ON p.reference_type = 'Purchase' AND pu.id = p.reference_id "
               "LEFT JOIN vendors v ON v.id = pu.vendor_id")
        .arg(payments);
}

struct Bills
{
    const char *kind;
    const char *table;
    const char *searchTable;
    const char *parties;
    const char *partyColumn;
};
const Bills kSales = {"Sale", "sales", bill_listing::kSalesInvoiceSearch, "customers", "customer_id"};
const Bills kPurchases = {"Purchase", "purchases", bill_listing::kPurchasesInvoiceSearch, "vendors",
                          "vendor_id"};

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

// The search: the payment's own reference number and method, its bill's invoice number, its bill's
// party name; a payment against no sale or purchase is matched on "Direct" and on its reference made of
// the type and the id. From three characters on the texts are looked up in their trigram indexes,
// shorter ones are scanned with LIKE.
struct Search
{
    explicit Search(const QString &text)
        : like(sql_text::containsPattern(text))
        , phrase(payment_listing::searchPhrase(text))
    {}

    // The bills of one kind whose invoice numbers hold the text.
    Where invoiceIds(const Bills &b) const
    {
        Where w;
        if (phrase.isEmpty())
            w.add(QStringLiteral("SELECT id FROM %1 WHERE invoice_number LIKE ? ESCAPE '\\'").arg(L(b.table)),
                  {like});
        else
            w.add(QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(L(b.searchTable)), {phrase});
        return w;
    }

    // The ids of the payments matched by their own texts, by their bills' invoice numbers or as direct
    // payments: everything but their parties' names.
    Where otherIds() const
    {
        Where w;
        if (phrase.isEmpty())
            w.add(QStringLiteral("SELECT id FROM payments WHERE reference_number LIKE ? ESCAPE '\\' "
                                 "OR payment_method LIKE ? ESCAPE '\\'"),
                  {like, like});
        else
            w.add(QStringLiteral("SELECT rowid FROM payment_search WHERE payment_search MATCH lower(?)"),
                  {phrase});
        for (const Bills &b : {kSales, kPurchases}) {
            const Where invoices = invoiceIds(b);
            w.add(
                QStringLiteral("SELECT id FROM payments WHERE reference_type = '%1' AND reference_id IN (%2)")
                    .arg(L(b.kind), invoices.conditions.front()),
                invoices.params);
        }
        // NOT IN ('Sale', 'Purchase') as ranges, so the reference index finds them.
        w.add(QStringLiteral("SELECT id FROM payments WHERE (reference_type < 'Purchase' OR "
                             "(reference_type > 'Purchase' AND reference_type < 'Sale') OR reference_type > "
                             "'Sale') AND ('Direct' LIKE ? ESCAPE '\\' "
                             "OR reference_type || '-' || reference_id LIKE ? ESCAPE '\\')"),
              {like, like});
        return Where{{w.conditions.join(QStringLiteral(" UNION ALL "))}, w.params};
    }

    // The ids of every matching payment (for sparse windows).
    Where matchingIds() const
    {
        Where w = otherIds();
        for (const Bills &b : {kSales, kPurchases}) {
            w.conditions.front() +=
                QStringLiteral(" UNION ALL SELECT id FROM payments WHERE reference_type = "
                               "'%1' AND reference_id IN (SELECT id FROM %2 WHERE %3 IN "
                               "(SELECT id FROM %4 WHERE name LIKE ? ESCAPE '\\'))")
                    .arg(L(b.kind), L(b.table), L(b.partyColumn), L(b.parties));
            w.params.emplace_back(like);
        }
        return w;
    }

    // Payment `p` is of a bill whose party's name matches.
    Where partyTest() const
    {
        QStringList terms;
        for (const Bills &b : {kSales, kPurchases}) {
            terms << QStringLiteral("(p.reference_type = '%1' AND EXISTS (SELECT 1 FROM %2 b WHERE b.id = "
                                    "p.reference_id AND b.%3 IN (SELECT id FROM %4 WHERE name LIKE ? ESCAPE "
                                    "'\\')))")
                         .arg(L(b.kind), L(b.table), L(b.partyColumn), L(b.parties));
        }
        return Where{{QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')')},
                     {like, like}};
    }

    // The payments of the parties whose names match, from the counts the triggers keep per party.
    Where partyCounts() const
    {
        QStringList terms;
        for (const Bills &b : {kSales, kPurchases}) {
            terms << QStringLiteral(
                         "(kind = '%1' AND party_id IN (SELECT id FROM %2 WHERE name LIKE ? ESCAPE "
                         "'\\'))")
                         .arg(L(b.kind), L(b.parties));
        }
        return Where{{QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')')},
                     {like, like}};
    }

    // The same test on one payment row `p` (for windows walked in date order). The invoice matches are
    // gathered once; the party is looked up from the payment's bill, so the walk-in buyer's tens of
    // thousands of bills are never gathered. "+" keeps the planner from fetching the matches through
    // the reference index and sorting them all.
    Where rowTest() const
    {
        Where w;
        QStringList terms = {QStringLiteral("p.reference_number LIKE ? ESCAPE '\\'"),
                             QStringLiteral("p.payment_method LIKE ? ESCAPE '\\'")};
        w.params = {like, like};
        for (const Bills &b : {kSales, kPurchases}) {
            const Where invoices = invoiceIds(b);
            terms << QStringLiteral("(+p.reference_type = '%1' AND (+p.reference_id IN (%2) OR EXISTS "
                                    "(SELECT 1 FROM %3 b WHERE b.id = p.reference_id AND b.%4 IN "
                                    "(SELECT id FROM %5 WHERE name LIKE ? ESCAPE '\\'))))")
                         .arg(L(b.kind), invoices.conditions.front(), L(b.table), L(b.partyColumn),
                              L(b.parties));
            w.params.insert(w.params.end(), invoices.params.begin(), invoices.params.end());
            w.params.emplace_back(like);
        }
        terms << QStringLiteral("(p.reference_type NOT IN ('Sale', 'Purchase') AND ('Direct' LIKE ? ESCAPE "
                                "'\\' OR p.reference_type || '-' || p.reference_id LIKE ? ESCAPE '\\'))");
        w.params.emplace_back(like);
        w.params.emplace_back(like);
        w.conditions << QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        return w;
    }

    QString like;
    QString phrase;
};

void addMethods(Where &w, const QStringList &methods, bool walk)
{
    if (methods.isEmpty())
        return;
    w.add(QStringLiteral("%1p.payment_method IN (%2)")
              .arg(walk ? QStringLiteral("+") : QString(), sql_text::placeholders(methods.size())));
    for (const QString &m : methods)
        w.params.emplace_back(m);
}

void addAll(Where &w, const Where &more)
{
    w.conditions << more.conditions;
    w.params.insert(w.params.end(), more.params.begin(), more.params.end());
}

std::int64_t single(SqliteConnection &db, const QString &sql, const std::vector<Value> &params)
{
    Statement stmt = db.prepare(sql);
    stmt.bindAll(params);
    return stmt.step() ? asInt(stmt.column(0)) : 0;
}

std::optional<QString> optionalText(const Value &v)
{
    if (isNull(v))
        return std::nullopt;
    return asString(v);
}

} // namespace

bool PaymentLedgerRow::isInflow() const
{
    return paymentType.toLower() == QLatin1String("receipt") || referenceType == QLatin1String("Sale");
}

std::int64_t DatabaseHelper::countPaymentLedger(const PaymentLedgerFilter &filter)
{
    // Unsearched, the count is a sum of the method counts kept by triggers.
    if (filter.search.isEmpty()) {
        Where w;
        if (!filter.methods.isEmpty()) {
            w.add(QStringLiteral("method IN (%1)").arg(sql_text::placeholders(filter.methods.size())));
            for (const QString &m : filter.methods)
                w.params.emplace_back(m);
        }
        return single(database(),
                      QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM %1")
                              .arg(L(payment_listing::kMethodCounts)) +
                          w.text(),
                      w.params);
    }
    // Searched: the payments of the matching parties from their counts, and those found otherwise that
    // are not of a matching party.
    const Search search(filter.search);
    Where byParty = search.partyCounts();
    Where others;
    addMethods(others, filter.methods, false);
    if (!filter.methods.isEmpty()) {
        byParty.add(QStringLiteral("method IN (%1)").arg(sql_text::placeholders(filter.methods.size())));
        for (const QString &m : filter.methods)
            byParty.params.emplace_back(m);
    }
    const Where ids = search.otherIds();
    others.add(QStringLiteral("p.id IN (%1)").arg(ids.conditions.front()), ids.params);
    const Where party = search.partyTest();
    others.add(QStringLiteral("NOT ") + party.conditions.front(), party.params);
    return single(database(),
                  QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM %1")
                          .arg(L(payment_listing::kPartyCounts)) +
                      byParty.text(),
                  byParty.params) +
           single(database(), QStringLiteral("SELECT COUNT(*) FROM payments p") + others.text(),
                  others.params);
}

std::vector<PaymentLedgerRow> DatabaseHelper::getPaymentLedgerWindow(const PaymentLedgerFilter &filter,
                                                                     std::int64_t offset, std::int64_t limit,
                                                                     bool fromOldest, std::int64_t matches)
{
    // Walking the date order reads about (offset + limit) * payments / matches rows; gathering reads the
    // matches and sorts them. Few matches are gathered, by their ids alone (NOT INDEXED keeps the planner
    // from walking the date index instead).
    bool gather = false;
    if (!filter.search.isEmpty() && matches >= 0) {
        const std::int64_t payments = single(database(),
                                             QStringLiteral("SELECT COALESCE(SUM(payments), 0) FROM %1")
                                                 .arg(L(payment_listing::kMethodCounts)),
                                             {});
        gather = matches * matches <= (offset + limit) * payments;
    }
    Where w;
    addMethods(w, filter.methods, !gather);
    if (!filter.search.isEmpty()) {
        const Search search(filter.search);
        if (gather) {
            const Where ids = search.matchingIds();
            w.add(QStringLiteral("p.id IN (%1)").arg(ids.conditions.front()), ids.params);
        } else {
            addAll(w, search.rowTest());
        }
    }
    w.params.emplace_back(limit);
    w.params.emplace_back(offset);
    const QString order = fromOldest ? QStringLiteral(" ORDER BY p.payment_date, p.id")
                                     : QStringLiteral(" ORDER BY p.payment_date DESC, p.id DESC");
    Statement stmt = database().prepare(
        ledgerSelect(gather ? QStringLiteral("payments p NOT INDEXED") : QStringLiteral("payments p")) +
        w.text() + order + QStringLiteral(" LIMIT ? OFFSET ?"));
    stmt.bindAll(w.params);
    std::vector<PaymentLedgerRow> rows;
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    while (stmt.step()) {
        rows.push_back(PaymentLedgerRow{.id = asInt(stmt.column(0)),
                                        .referenceType = asString(stmt.column(1)),
                                        .referenceId = asInt(stmt.column(2)),
                                        .paymentType = asString(stmt.column(3)),
                                        .amount = asDouble(stmt.column(4)),
                                        .paymentMethod = asString(stmt.column(5)),
                                        .paymentDate = asString(stmt.column(6)),
                                        .referenceNumber = asString(stmt.column(7)),
                                        .partyName = optionalText(stmt.column(8)),
                                        .invoiceRef = optionalText(stmt.column(9))});
    }
    if (fromOldest)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

DatabaseHelper::PaymentFlows DatabaseHelper::getPaymentFlows(const QString &day, const QString &month)
{
    // The day's and the month's rows of the flows the triggers keep.
    Statement stmt = database().prepare(
        QStringLiteral(
            "SELECT COALESCE(SUM(CASE WHEN day = ?1 THEN money_in END), 0), COALESCE(SUM(money_in), 0), "
            "COALESCE(SUM(CASE WHEN day = ?1 THEN money_out END), 0), COALESCE(SUM(money_out), 0) "
            "FROM %1 WHERE day >= ?2 AND day < ?3")
            .arg(QLatin1String(payment_listing::kDayFlows)));
    stmt.bindAll({day, month, sql_text::prefixUpperBound(month)});
    PaymentFlows flows;
    if (stmt.step()) {
        flows.dayIn = asDouble(stmt.column(0));
        flows.monthIn = asDouble(stmt.column(1));
        flows.dayOut = asDouble(stmt.column(2));
        flows.monthOut = asDouble(stmt.column(3));
    }
    return flows;
}
