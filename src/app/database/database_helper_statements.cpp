/*
 * Reads a party's statement for either sales or purchases from one set of SQL templates.
 * Placeholders in those templates are filled from a per-type table of names and columns. Paged
 * readers (bill lines, payments, pending bills) use keyset cursors of date and id over
 * newest-first orderings. Each reader prepares its two statement texts once: the first page
 * without a cursor and later pages with one. Alongside sit the audit log reader, a per-product
 * stock map and the invoice number checks that find a free number.
 */
#include "database/database_helper.h"

#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"

#include <array>

// A party's statement, read in pages so the busiest party (tens of thousands of bills) opens at once:
// bills newest first through idx_sales_customer_date / idx_purchases_vendor_date, the tiles as sums over
// the covering party-totals indexes, payments reached from the party's bills.

namespace {

// Table and column names for one bill type, substituted into the SQL templates by fill; the
// comments name the sale values.
struct Tables
{
    const char *bills;     // "sales"
    const char *party;     // "customer_id"
    const char *date;      // "sale_date"
    const char *lines;     // "sale_items"
    const char *billKey;   // "sale_id"
    const char *rate;      // "selling_rate"
    const char *lineTotal; // "total_amount"
    // Used both as payments.reference_type and as bill_month_counts.kind ("Sale" or "Purchase").
    const char *referenceType;
};

// Any type other than Sale gets the purchase names; both sets are built once on first use.
const Tables &tablesOf(BillType type)
{
    static const Tables sale{"sales",   "customer_id",  "sale_date",    "sale_items",
                             "sale_id", "selling_rate", "total_amount", "Sale"};
    static const Tables purchase{"purchases",   "vendor_id",     "purchase_date", "purchase_items",
                                 "purchase_id", "purchase_rate", "total_cost",    "Purchase"};
    return type == BillType::Sale ? sale : purchase;
}

// Swaps every placeholder for the type's name; a template that lacks a placeholder is left
// unchanged for it.
QString fill(const char *sql, const Tables &t)
{
    QString text = QString::fromLatin1(sql);
    text.replace(QLatin1String("{bills}"), QLatin1String(t.bills));
    text.replace(QLatin1String("{party}"), QLatin1String(t.party));
    text.replace(QLatin1String("{date}"), QLatin1String(t.date));
    text.replace(QLatin1String("{lines}"), QLatin1String(t.lines));
    text.replace(QLatin1String("{billKey}"), QLatin1String(t.billKey));
    text.replace(QLatin1String("{rate}"), QLatin1String(t.rate));
    text.replace(QLatin1String("{lineTotal}"), QLatin1String(t.lineTotal));
    text.replace(QLatin1String("{ref}"), QLatin1String(t.referenceType));
    return text;
}

// The statement text for a bill type, with or without the keyset condition; built once.
const QString &statementText(std::array<QString, 4> &cache, BillType type, bool after, const char *first,
                             const char *next)
{
    // Slots are 0 and 1 for sales and 2 and 3 for purchases, plus one with a cursor, so a purchase
    // page after a cursor uses slot 3.
    QString &text = cache[(type == BillType::Sale ? 0 : 2) + (after ? 1 : 0)];
    // An empty slot marks a text not yet built, since a filled template is never empty; the slot
    // does not record which templates built it, so each cache array must only ever serve one pair
    // of templates.
    if (text.isEmpty())
        text = fill(after ? next : first, tablesOf(type));
    return text;
}

} // namespace

PartyStatementTotals DatabaseHelper::getPartyStatementTotals(BillType type, std::int64_t partyId)
{
    const Tables &t = tablesOf(type);
    // The bills in id order (as the lists' summaries add them), read from the covering index.
    Statement bills = database().prepare(
        fill("SELECT COUNT(*), COALESCE(SUM(total_amount), 0.0), COALESCE(SUM(paid_amount), 0.0), "
             "COALESCE(SUM(balance_amount), 0.0), COALESCE(SUM(balance_amount > 0), 0) FROM {bills} "
             "WHERE {party} = ?",
             t));
    bills.bind(1, partyId);
    PartyStatementTotals totals;
    if (bills.step()) {
        totals.bills = asInt(bills.column(0));
        totals.total = asDouble(bills.column(1));
        totals.paid = asDouble(bills.column(2));
        totals.pending = asDouble(bills.column(3));
        totals.pendingBills = asInt(bills.column(4));
    }
    return totals;
}

double DatabaseHelper::getPartyNetPaid(BillType type, std::int64_t partyId)
{
    const Tables &t = tablesOf(type);
    Statement payments =
        database().prepare(fill("SELECT COALESCE(SUM(p.amount), 0.0) FROM {bills} b CROSS JOIN payments p "
                                "ON p.reference_type = '{ref}' AND p.reference_id = b.id WHERE b.{party} = ?",
                                t));
    payments.bind(1, partyId);
    return payments.step() ? asDouble(payments.column(0)) : 0.0;
}

PartyLinesPage DatabaseHelper::getPartyLinesPage(BillType type, std::int64_t partyId,
                                                 const std::optional<BillCursor> &after, int bills)
{
    // The page's bills first (a bill's lines never split over two pages), then their lines in row order;
    // a bill without lines still moves the cursor on.
    static std::array<QString, 4> cache;
    // The LIMIT sits in the subquery on bills, so a page holds a number of bills, with all their
    // lines, however many lines that is. The outer ORDER BY keeps each bill's rows together so the
    // loop below can count bills.
    const char *const select =
        "SELECT b.id, b.{date}, b.paid_amount, b.balance_amount, b.payment_status, b.total_amount, "
        "l.id, l.product_id, p.name, l.unit_qty, l.kg_per_unit, l.quantity, l.unit, l.{rate}, "
        "l.{lineTotal} FROM (SELECT id, {date}, paid_amount, balance_amount, payment_status, total_amount "
        "FROM {bills} WHERE {party} = ?1%1 ORDER BY {date} DESC, id DESC LIMIT ?4) b "
        "LEFT JOIN {lines} l ON l.{billKey} = b.id LEFT JOIN products p ON p.id = l.product_id "
        "ORDER BY b.{date} DESC, b.id DESC, l.id";
    // %1 becomes nothing for the first page and the keyset condition for later ones. That
    // condition keeps rows strictly after the cursor in the date DESC, id DESC order.
    static const QByteArray first = QString::fromLatin1(select).arg(QString()).toLatin1();
    static const QByteArray next = QString::fromLatin1(select)
                                       .arg(QStringLiteral(" AND ({date} < ?2 OR ({date} = ?2 AND id < ?3))"))
                                       .toLatin1();
    Statement stmt = database().prepare(
        statementText(cache, type, after.has_value(), first.constData(), next.constData()));
    stmt.bind(1, partyId);
    if (after) {
        stmt.bind(2, after->date);
        stmt.bind(3, after->id);
    }
    // With no cursor, parameters 2 and 3 are never bound; the first-page text does not use them.
    stmt.bind(4, std::int64_t{bills});

    PartyLinesPage page;
    int seen = 0;
    BillCursor last;
    while (stmt.step()) {
        const std::int64_t billId = asInt(stmt.column(0));
        const QString date = asString(stmt.column(1));
        // Rows arrive grouped by bill, so a change of bill id marks a new bill; last holds the
        // newest cursor position reached.
        if (seen == 0 || billId != last.id) {
            ++seen;
            last = {date, billId};
        }
        // A bill with no lines comes back as one row with NULL line columns; it is counted above
        // but adds no line.
        if (isNull(stmt.column(6)))
            continue;
        PartyBillLine line;
        line.date = date;
        line.billId = billId;
        line.paid = asDouble(stmt.column(2));
        line.balance = asDouble(stmt.column(3));
        line.status = asString(stmt.column(4));
        line.billTotal = asDouble(stmt.column(5));
        line.lineId = asInt(stmt.column(6));
        line.productId = asInt(stmt.column(7));
        line.productName = asString(stmt.column(8));
        line.unitQty = asDouble(stmt.column(9));
        line.kgPerUnit = asDouble(stmt.column(10));
        line.quantity = asDouble(stmt.column(11));
        line.unit = asString(stmt.column(12));
        line.rate = asDouble(stmt.column(13));
        line.lineTotal = asDouble(stmt.column(14));
        page.lines.push_back(std::move(line));
    }
    // A cursor is handed back only when the page filled up. With bills = 50 and 50 bills seen,
    // next is the last bill's date and id; with 37 seen the statement has ended. A size of zero or
    // less never yields a cursor.
    if (seen == bills && bills > 0)
        page.next = last;
    return page;
}

std::vector<PartyPayment> DatabaseHelper::getPartyPaymentsPage(BillType type, std::int64_t partyId,
                                                               const std::optional<PaymentCursor> &after,
                                                               int limit)
{
    // A party holding a twentieth of the bills or more (the walk-in buyer) has its payments found by
    // walking all payments newest first and keeping its own: a page reads a few hundred. Any other party's
    // bills are gathered with their payments, which are then sorted: a few per bill.
    bool walk = false;
    {
        // Compares 20 times the party's bill count with the kind's total in bill_month_counts. Out
        // of 100,000 bills, a party holding 5,000 walks and one holding 4,999 is gathered. With no
        // counts recorded the total is 0 and every party walks.
        Statement share = database().prepare(
            fill("SELECT (SELECT COUNT(*) FROM {bills} WHERE {party} = ?1) * 20 >= "
                 "(SELECT COALESCE(SUM(bills), 0) FROM bill_month_counts WHERE kind = '{ref}')",
                 tablesOf(type)));
        share.bind(1, partyId);
        walk = share.step() && asInt(share.column(0)) != 0;
    }
    // Separate caches are needed because statementText keys a slot only by type and cursor, and
    // the two strategies use different templates.
    static std::array<QString, 4> gathered;
    static std::array<QString, 4> walked;
    const char *const first = "SELECT p.*, b.id AS {billKey}, b.total_amount AS total_amount "
                              "FROM {bills} b CROSS JOIN payments p ON p.reference_type = '{ref}' "
                              "AND p.reference_id = b.id WHERE b.{party} = ?1 "
                              "ORDER BY p.payment_date DESC, p.id DESC LIMIT ?4";
    const char *const next = "SELECT p.*, b.id AS {billKey}, b.total_amount AS total_amount "
                             "FROM {bills} b CROSS JOIN payments p ON p.reference_type = '{ref}' "
                             "AND p.reference_id = b.id WHERE b.{party} = ?1 "
                             "AND (p.payment_date < ?2 OR (p.payment_date = ?2 AND p.id < ?3)) "
                             "ORDER BY p.payment_date DESC, p.id DESC LIMIT ?4";
    const char *const walkFirst = "SELECT p.*, b.id AS {billKey}, b.total_amount AS total_amount "
                                  "FROM payments p CROSS JOIN {bills} b ON b.id = p.reference_id "
                                  "WHERE p.reference_type = '{ref}' AND b.{party} = ?1 "
                                  "ORDER BY p.payment_date DESC, p.id DESC LIMIT ?4";
    const char *const walkNext = "SELECT p.*, b.id AS {billKey}, b.total_amount AS total_amount "
                                 "FROM payments p CROSS JOIN {bills} b ON b.id = p.reference_id "
                                 "WHERE p.reference_type = '{ref}' AND b.{party} = ?1 "
                                 "AND (p.payment_date < ?2 OR (p.payment_date = ?2 AND p.id < ?3)) "
                                 "ORDER BY p.payment_date DESC, p.id DESC LIMIT ?4";
    // Both strategies page on payment date then payment id, newest first, so a cursor from either
    // fits the same condition.
    Statement stmt =
        database().prepare(walk ? statementText(walked, type, after.has_value(), walkFirst, walkNext)
                                : statementText(gathered, type, after.has_value(), first, next));
    stmt.bind(1, partyId);
    if (after) {
        stmt.bind(2, after->date);
        stmt.bind(3, after->id);
    }
    stmt.bind(4, std::int64_t{limit});
    std::vector<PartyPayment> rows;
    while (stmt.step())
        rows.push_back(PartyPayment::fromRow(stmt.row()));
    return rows;
}

std::vector<PendingBill> DatabaseHelper::getPartyPendingBills(BillType type, std::int64_t partyId,
                                                              const std::optional<BillCursor> &after,
                                                              int limit)
{
    static std::array<QString, 4> cache;
    // Only bills still owing money are listed, paged with the same date-then-id cursor as the bill
    // lines.
    const char *const first =
        "SELECT id, invoice_number, {date}, total_amount, paid_amount, balance_amount FROM {bills} "
        "WHERE {party} = ?1 AND balance_amount > 0 ORDER BY {date} DESC, id DESC LIMIT ?4";
    const char *const next =
        "SELECT id, invoice_number, {date}, total_amount, paid_amount, balance_amount FROM {bills} "
        "WHERE {party} = ?1 AND balance_amount > 0 AND ({date} < ?2 OR ({date} = ?2 AND id < ?3)) "
        "ORDER BY {date} DESC, id DESC LIMIT ?4";
    Statement stmt = database().prepare(statementText(cache, type, after.has_value(), first, next));
    stmt.bind(1, partyId);
    if (after) {
        stmt.bind(2, after->date);
        stmt.bind(3, after->id);
    }
    stmt.bind(4, std::int64_t{limit});
    std::vector<PendingBill> rows;
    while (stmt.step()) {
        rows.push_back(PendingBill{.id = asInt(stmt.column(0)),
                                   .invoiceNumber = asString(stmt.column(1)),
                                   .date = asString(stmt.column(2)),
                                   .total = asDouble(stmt.column(3)),
                                   .paid = asDouble(stmt.column(4)),
                                   .balance = asDouble(stmt.column(5))});
    }
    return rows;
}

std::vector<AuditLogRow> DatabaseHelper::getAuditLog(const QString &referenceType, std::int64_t referenceId,
                                                     int limit)
{
    // The user shows as the full name, or the username when the full name is empty or NULL, or
    // "User 7" for user id 7 with no matching user row. Entries run newest id first.
    Statement stmt = database().prepare(QStringLiteral(
        "SELECT a.id, a.created_at, COALESCE(NULLIF(u.full_name, ''), u.username, 'User ' || a.user_id), "
        "a.action, a.module, a.description FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id "
        "WHERE a.reference_type = ? AND a.reference_id = ? ORDER BY a.id DESC LIMIT ?"));
    stmt.bindAll({referenceType, referenceId, std::int64_t{limit}});
    std::vector<AuditLogRow> rows;
    while (stmt.step()) {
        rows.push_back(AuditLogRow{.id = asInt(stmt.column(0)),
                                   .createdAt = asString(stmt.column(1)),
                                   .userName = asString(stmt.column(2)),
                                   .action = asString(stmt.column(3)),
                                   .module = asString(stmt.column(4)),
                                   .description = asString(stmt.column(5))});
    }
    return rows;
}

std::unordered_map<std::int64_t, double> DatabaseHelper::getCurrentStockByProduct()
{
    // One pass over idx_stock_batches_stock, which keeps each product's batches in id order: every sum
    // is the one currentStock gives for that product, to the last bit.
    Statement stmt = database().prepare(
        QStringLiteral("SELECT product_id, SUM(remaining_quantity) FROM stock_batches "
                       "WHERE is_active = 1 AND remaining_quantity <> 0 GROUP BY product_id"));
    // A product with no active batch holding stock has no entry in the map.
    std::unordered_map<std::int64_t, double> stock;
    while (stmt.step())
        stock[asInt(stmt.column(0))] = asDouble(stmt.column(1));
    return stock;
}

bool DatabaseHelper::invoiceNumberExists(BillType type, const QString &number)
{
    Statement stmt =
        database().prepare(fill("SELECT 1 FROM {bills} WHERE invoice_number = ?", tablesOf(type)));
    stmt.bind(1, number);
    // True exactly when a first row exists, meaning some bill of this type already uses the
    // number.
    return stmt.step();
}

QString DatabaseHelper::nextFreeInvoiceNumber(BillType type, const QString &candidate)
{
    // The digits at the end count up, keeping their width, and wrap round after all nines.
    qsizetype digitsFrom = candidate.size();
    // Only ASCII digits end the run; isDigit alone would also accept other scripts' digits.
    while (digitsFrom > 0 && candidate.at(digitsFrom - 1).isDigit() &&
           candidate.at(digitsFrom - 1).unicode() < 128)
        --digitsFrom;
    const QString prefix = candidate.left(digitsFrom);
    const QString digits = candidate.mid(digitsFrom);
    // With no trailing digits, or more than 18 of them, the number is suffixed instead: "ABC"
    // taken gives "ABC-2", then "ABC-3", until one is free. The 18-digit cap keeps 10 to the width
    // within a 64-bit integer.
    if (digits.isEmpty() || digits.size() > 18) {
        if (!invoiceNumberExists(type, candidate))
            return candidate;
        for (std::int64_t n = 2;; ++n) {
            const QString numbered = candidate + QLatin1Char('-') + QString::number(n);
            if (!invoiceNumberExists(type, numbered))
                return numbered;
        }
    }
    const int width = static_cast<int>(digits.size());
    std::int64_t span = 1;
    // span is 10 to the width, the count of distinct values that many digits can hold: 4 digits
    // give 10000.
    for (int i = 0; i < width; ++i)
        span *= 10;
    std::int64_t value = digits.toLongLong();
    // "INV-0099" tries INV-0099, INV-0100 and so on. After INV-9999 it wraps to INV-0000, and it
    // stops once all span values have been tried once.
    for (std::int64_t tried = 0; tried < span; ++tried) {
        const QString number = prefix + QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
        if (!invoiceNumberExists(type, number))
            return number;
        value = (value + 1) % span;
    }
    // Reached only when every number of that width and prefix is already taken.
    throw LedgerError(QStringLiteral("Every invoice number from %1 on is taken").arg(candidate));
}
