#include "database/database_helper.h"

#include "database/bill_listing_index.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <algorithm>

namespace {

using sql_text::Where;

// Party and invoice reference as the ledger shows them; the bills and parties are joined by their keys.
const QString kLedgerSelect = QStringLiteral(
    "SELECT p.id, p.reference_type, p.reference_id, p.payment_type, p.amount, p.payment_method, "
    "p.payment_date, p.reference_number, "
    "CASE p.reference_type WHEN 'Sale' THEN c.name WHEN 'Purchase' THEN v.name ELSE 'Direct' END, "
    "CASE p.reference_type WHEN 'Sale' THEN s.invoice_number WHEN 'Purchase' THEN pu.invoice_number "
    "ELSE p.reference_type || '-' || p.reference_id END "
    "FROM payments p "
    "LEFT JOIN sales s ON p.reference_type = 'Sale' AND s.id = p.reference_id "
    "LEFT JOIN customers c ON c.id = s.customer_id "
    "LEFT JOIN purchases pu ON p.reference_type = 'Purchase' AND pu.id = p.reference_id "
    "LEFT JOIN vendors v ON v.id = pu.vendor_id");

// The search, driven from what matches: the bills of the parties whose names hold the text, the bills
// whose invoice numbers hold it (through their trigram index from three characters on), and the
// payment's own reference number and method. Payments against no sale or purchase are matched on
// "Direct" and on their reference made of the type and the id.
// A window walks the payments in date order: "+" keeps the planner from fetching every match through the
// method or reference index and sorting them all; the count reads them through those indexes.
Where ledgerWhere(const DatabaseHelper::PaymentLedgerFilter &filter, bool window = false)
{
    const QString plus = window ? QStringLiteral("+") : QString();
    Where w;
    if (!filter.methods.isEmpty()) {
        w.add(QStringLiteral("%1p.payment_method IN (%2)")
                  .arg(plus, sql_text::placeholders(filter.methods.size())));
        for (const QString &m : filter.methods)
            w.params.emplace_back(m);
    }
    if (filter.search.isEmpty())
        return w;
    const QString like = sql_text::containsPattern(filter.search);
    const QString phrase = bill_listing::invoicePhrase(filter.search);
    const auto invoiceMatch = [&](const char *table, const char *searchTable) {
        return phrase.isEmpty()
                   ? QStringLiteral("SELECT id FROM %1 WHERE invoice_number LIKE ? ESCAPE '\\'")
                         .arg(QLatin1String(table))
                   : QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(QLatin1String(searchTable));
    };
    const Value invoiceArg = phrase.isEmpty() ? Value(like) : Value(phrase);
    w.add(QStringLiteral(
              "(p.reference_number LIKE ? ESCAPE '\\' OR p.payment_method LIKE ? ESCAPE '\\' "
              "OR (%3p.reference_type = 'Sale' AND %3p.reference_id IN (%1 UNION SELECT id FROM sales WHERE "
              "customer_id IN (SELECT id FROM customers WHERE name LIKE ? ESCAPE '\\'))) "
              "OR (p.reference_type = 'Purchase' AND p.reference_id IN (%2 UNION SELECT id FROM purchases "
              "WHERE "
              "vendor_id IN (SELECT id FROM vendors WHERE name LIKE ? ESCAPE '\\'))) "
              "OR (p.reference_type NOT IN ('Sale', 'Purchase') AND ('Direct' LIKE ? ESCAPE '\\' "
              "OR p.reference_type || '-' || p.reference_id LIKE ? ESCAPE '\\')))")
              .arg(invoiceMatch("sales", bill_listing::kSalesInvoiceSearch),
                   invoiceMatch("purchases", bill_listing::kPurchasesInvoiceSearch), plus),
          {like, like, invoiceArg, like, invoiceArg, like, like, like});
    return w;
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
    const Where w = ledgerWhere(filter);
    Statement stmt = database().prepare(QStringLiteral("SELECT COUNT(*) FROM payments p") + w.text());
    stmt.bindAll(w.params);
    return stmt.step() ? asInt(stmt.column(0)) : 0;
}

std::vector<PaymentLedgerRow> DatabaseHelper::getPaymentLedgerWindow(const PaymentLedgerFilter &filter,
                                                                     std::int64_t offset, std::int64_t limit,
                                                                     bool fromOldest)
{
    Where w = ledgerWhere(filter, true);
    w.params.emplace_back(limit);
    w.params.emplace_back(offset);
    const QString order = fromOldest ? QStringLiteral(" ORDER BY p.payment_date, p.id")
                                     : QStringLiteral(" ORDER BY p.payment_date DESC, p.id DESC");
    Statement stmt =
        database().prepare(kLedgerSelect + w.text() + order + QStringLiteral(" LIMIT ? OFFSET ?"));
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
    // Only this month's payments are read: the dates are compared as text through their index.
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT "
        "COALESCE(SUM(CASE WHEN inflow AND payment_date >= ?1 AND payment_date < ?2 THEN amount END), 0), "
        "COALESCE(SUM(CASE WHEN inflow THEN amount END), 0), "
        "COALESCE(SUM(CASE WHEN NOT inflow AND payment_date >= ?1 AND payment_date < ?2 THEN amount END), "
        "0), "
        "COALESCE(SUM(CASE WHEN NOT inflow THEN amount END), 0) "
        "FROM (SELECT payment_date, COALESCE(amount, 0) AS amount, "
        "(COALESCE(LOWER(payment_type), '') = 'receipt' OR COALESCE(reference_type, '') = 'Sale') AS inflow "
        "FROM payments WHERE payment_date >= ?3 AND payment_date < ?4)"));
    stmt.bindAll({day, sql_text::prefixUpperBound(day), month, sql_text::prefixUpperBound(month)});
    PaymentFlows flows;
    if (stmt.step()) {
        flows.dayIn = asDouble(stmt.column(0));
        flows.monthIn = asDouble(stmt.column(1));
        flows.dayOut = asDouble(stmt.column(2));
        flows.monthOut = asDouble(stmt.column(3));
    }
    return flows;
}
