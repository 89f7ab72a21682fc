/*
 * Lists sales and purchases together as one paged, newest-first list of bill summaries for
 * printing, and assembles the full bill for one chosen summary. loadTransactions builds a WHERE
 * clause per kind of bill from the filters and counts the matches, taking the counts from the
 * month-count table when only type, date and status filter. It then reads one page of ids through
 * a UNION ALL over the kinds and fetches each kind's details in one more statement. Each setter
 * stores its filter and reloads, from page one where it uses reloadFromFirstPage; listeners are
 * notified at the start and end of every load.
 */
#include "controllers/print_controller.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "database/bill_listing_index.h"
#include "database/database_helper.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using sql_text::placeholders;
using sql_text::Where;

// One of the two kinds of bill the list unites.
struct Arm
{
    // Every field is spliced into SQL text with arg(), not bound as a parameter, so only these
    // literals reach the statements.
    const char *table;
    const char *dateColumn;
    const char *partyTable;
    const char *partyColumn;
    const char *itemsTable;
    const char *itemsKey;
    // Written as the type column of the paged union, and compared when details are matched back to
    // page rows.
    const char *type;
    // The full-text table whose rowid is the bill's id.
    const char *invoiceSearch;
};
const Arm kSales{"sales",      "sale_date", "customers", "customer_id",
                 "sale_items", "sale_id",   "Sale",      bill_listing::kSalesInvoiceSearch};
const Arm kPurchases{"purchases",      "purchase_date", "vendors",  "vendor_id",
                     "purchase_items", "purchase_id",   "Purchase", bill_listing::kPurchasesInvoiceSearch};

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString monthText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

// A piece of an invoice number is looked up in the trigram index; under three characters it cannot be,
// and the numbers are scanned.
QString invoiceCondition(const Arm &arm, const QString &text, bool page = false)
{
    // invoiceArgument makes the same choice from the same phrase, so the condition and its
    // argument always agree.
    if (bill_listing::invoicePhrase(text).isEmpty())
        return QStringLiteral("a.invoice_number LIKE ? ESCAPE '\\'");
    // On page reads, %2 puts a unary plus before a.id, which in SQLite keeps the planner from
    // driving the statement from that column.
    return QStringLiteral("%2a.id IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)")
        .arg(L(arm.invoiceSearch), page ? QStringLiteral("+") : QString());
}

Value invoiceArgument(const QString &text)
{
    const QString phrase = bill_listing::invoicePhrase(text);
    // Gives the phrase for a MATCH, or a contains pattern for the LIKE fallback.
    return phrase.isEmpty() ? sql_text::containsPattern(text) : phrase;
}

struct MonthCount
{
    QString month; // "yyyy-MM", as the first seven characters of the bill dates
    std::int64_t bills;
};

// The whole months of [from, before), then the part months at its ends; open ends reach all bills.
std::optional<QDate> firstWholeMonth(const std::optional<QDate> &from)
{
    if (!from)
        return std::nullopt;
    const QDate first(from->year(), from->month(), 1);
    // Example: a range from the 1st starts with its own month, while one from the 10th starts with
    // the following month's 1st.
    return *from == first ? first : first.addMonths(1);
}

std::optional<QDate> endOfWholeMonths(const std::optional<QDate> &before)
{
    if (!before)
        return std::nullopt;
    // The days from this 1st up to `before` form a part month, read from the bills.
    return QDate(before->year(), before->month(), 1);
}

std::vector<MonthCount> wholeMonths(DatabaseHelper &db, const std::vector<const Arm *> &arms,
                                    const QStringList &statuses, const std::optional<QDate> &from,
                                    const std::optional<QDate> &before)
{
    const std::optional<QDate> start = firstWholeMonth(from);
    const std::optional<QDate> end = endOfWholeMonths(before);
    // No whole month fits between the ends.
    if (start && end && *start >= *end)
        return {};
    std::vector<Value> params;
    // The kind values are the arms' type texts, so "Sale", "Purchase" or both.
    for (const Arm *arm : arms)
        params.emplace_back(L(arm->type));
    Where w;
    w.add(QStringLiteral("kind IN (%1)").arg(placeholders(static_cast<qsizetype>(arms.size()))), params);
    if (!statuses.isEmpty()) {
        w.add(QStringLiteral("payment_status IN (%1)").arg(placeholders(statuses.size())));
        for (const QString &s : statuses)
            w.params.emplace_back(s);
    }
    // Months compare as "yyyy-MM" text, so >= and < follow calendar order.
    if (start)
        w.add(QStringLiteral("month >= ?"), {monthText(*start)});
    if (end)
        w.add(QStringLiteral("month < ?"), {monthText(*end)});
    std::vector<MonthCount> months;
    // SUM over the kinds gives one entry per month.
    for (const Row &row : db.rawQuery(
             QStringLiteral("SELECT month, SUM(bills) AS bills FROM %1").arg(L(bill_listing::kMonthCounts)) +
                 w.text() + QStringLiteral(" GROUP BY month"),
             w.params))
        months.push_back({asString(row.value(u"month")), asInt(row.value(u"bills"))});
    return months;
}

// Example: from day 10 of month M up to day 5 of month M+3, the whole months are M+1 and M+2, and
// the parts run from M/10 to M+1/1 and from M+3/1 to M+3/5.
std::vector<std::pair<QDate, QDate>> partMonths(const std::optional<QDate> &from,
                                                const std::optional<QDate> &before)
{
    const std::optional<QDate> start = firstWholeMonth(from);
    const std::optional<QDate> end = endOfWholeMonths(before);
    // When both ends fall inside one month, the whole range is a single part, or nothing when it
    // is empty or reversed.
    if (start && end && *start >= *end) {
        if (*from < *before)
            return {{*from, *before}};
        return {};
    }
    std::vector<std::pair<QDate, QDate>> parts;
    // A start exists whenever `from` does, since firstWholeMonth returns nothing only for an open
    // end.
    if (from && *from != *start)
        parts.emplace_back(*from, *start);
    if (before && *before != *end)
        parts.emplace_back(*end, *before);
    return parts;
}

} // namespace

PrintController::PrintController(QObject *parent, bool load)
    : ChangeNotifier(parent)
{
    // With load false the controller is built without touching the store.
    if (!load)
        return;
    _loadFilterData();
    loadTransactions();
}

int PrintController::pageCount() const
{
    // Rounds up; a count of 0 gives 0 pages.
    return static_cast<int>((m_totalCount + kPageSize - 1) / kPageSize);
}

void PrintController::loadTransactions()
{
    m_loading = true;
    m_error.clear();
    notifyListeners();
    // The list is emptied before any query, so a failed load shows no rows.
    m_transactions.clear();
    try {
        // An inverted amount range is handled like any store failure: it goes into the error text.
        if (m_minAmount && m_maxAmount && *m_minAmount > *m_maxAmount)
            throw std::runtime_error("the minimum amount is above the maximum");
        // Dates compare as stored text: a day runs from its "yyyy-MM-dd" to the next day's.
        const QDate today = nowLocal().date();
        std::optional<QDate> from;
        std::optional<QDate> before;
        // `before` is exclusive throughout. "All Dates", any unknown name and a custom range
        // lacking either date set neither end.
        if (m_filterDate == QLatin1String("Today")) {
            from = today;
            before = today.addDays(1);
        } else if (m_filterDate == QLatin1String("Yesterday")) {
            from = today.addDays(-1);
            before = today;
        } else if (m_filterDate == QLatin1String("This Week")) {
            // From this week's Monday, with no upper end.
            from = today.addDays(1 - today.dayOfWeek());
        } else if (m_filterDate == QLatin1String("This Month")) {
            from = QDate(today.year(), today.month(), 1);
        } else if (m_filterDate == QLatin1String("Last Month")) {
            before = QDate(today.year(), today.month(), 1);
            from = before->addMonths(-1);
        } else if (m_filterDate == QLatin1String("This Year")) {
            from = QDate(today.year(), 1, 1);
        } else if (m_filterDate == QLatin1String("Custom Date Range") && m_customStart && m_customEnd) {
            from = m_customStart;
            // The custom end is inclusive, so the bound is the day after it.
            before = m_customEnd->addDays(1);
        }

        QStringList statuses;
        // "Pending" covers three stored statuses.
        if (m_filterStatus == QLatin1String("Pending"))
            statuses = {QStringLiteral("Partial"), QStringLiteral("Unpaid"), QStringLiteral("Pending")};
        else if (m_filterStatus != QLatin1String("All"))
            statuses = {m_filterStatus};

        // A page walks the bills in date order; "+" keeps the amount index, which serves the count, from
        // turning it into a sort of every bill in the range.
        const auto whereFor = [&](const Arm &arm, const std::optional<QDate> &lower,
                                  const std::optional<QDate> &upper, bool page = false) {
            const QString amount =
                page ? QStringLiteral("+a.total_amount") : QStringLiteral("a.total_amount");
            Where w;
            const QString date = L("a.") + L(arm.dateColumn);
            if (lower)
                w.add(date + QStringLiteral(" >= ?"), {dayText(*lower)});
            if (upper)
                w.add(date + QStringLiteral(" < ?"), {dayText(*upper)});
            // Product and party filters match names exactly; an empty name counts as no filter.
            if (m_filterProduct && !m_filterProduct->isEmpty())
                w.add(QStringLiteral("a.id IN (SELECT i.%1 FROM %2 i WHERE i.product_id IN "
                                     "(SELECT id FROM products WHERE name = ?))")
                          .arg(L(arm.itemsKey), L(arm.itemsTable)),
                      {*m_filterProduct});
            if (m_filterParty && !m_filterParty->isEmpty())
                w.add(QStringLiteral("a.%1 IN (SELECT id FROM %2 WHERE name = ?)")
                          .arg(L(arm.partyColumn), L(arm.partyTable)),
                      {*m_filterParty});
            if (!statuses.isEmpty()) {
                w.add(QStringLiteral("a.payment_status IN (%1)").arg(placeholders(statuses.size())));
                for (const QString &s : statuses)
                    w.params.emplace_back(s);
            }
            if (m_minAmount)
                w.add(amount + QStringLiteral(" >= ?"), {*m_minAmount});
            if (m_maxAmount)
                w.add(amount + QStringLiteral(" <= ?"), {*m_maxAmount});
            // The invoice search uses the count form (no "+") on pages too.
            if (!m_searchInvoice.isEmpty())
                w.add(invoiceCondition(arm, m_searchInvoice), {invoiceArgument(m_searchInvoice)});
            if (!m_searchGeneral.isEmpty()) {
                // Driven from the invoice index and the parties and products whose names match, not from
                // every bill's lines.
                const QString pattern = sql_text::containsPattern(m_searchGeneral);
                // A page checks the matches along the date order ("+" keeps the planner from fetching every
                // match by id and sorting them); the count reads them through the indexes.
                const QString plus = page ? QStringLiteral("+") : QString();
                // Here %6 puts the plus in front of the party and product conditions. The three
                // parameters follow the order of the placeholders: the invoice argument, then the
                // party pattern, then the product pattern.
                w.add(QStringLiteral("(%1 OR %6a.%2 IN (SELECT id FROM %3 WHERE name LIKE ? ESCAPE '\\') "
                                     "OR %6a.id IN (SELECT i.%4 FROM %5 i WHERE i.product_id IN "
                                     "(SELECT id FROM products WHERE name LIKE ? ESCAPE '\\')))")
                          .arg(invoiceCondition(arm, m_searchGeneral, page), L(arm.partyColumn),
                               L(arm.partyTable), L(arm.itemsKey), L(arm.itemsTable), plus),
                      {invoiceArgument(m_searchGeneral), pattern, pattern});
            }
            return w;
        };

        std::vector<const Arm *> arms;
        // "Buyers" selects sales and "Sellers" selects purchases. Any other type leaves no arms,
        // which gives a count of 0 and no page.
        if (m_filterType == QLatin1String("All") || m_filterType == QLatin1String("Buyers"))
            arms.push_back(&kSales);
        if (m_filterType == QLatin1String("All") || m_filterType == QLatin1String("Sellers"))
            arms.push_back(&kPurchases);

        DatabaseHelper &db = DatabaseHelper::instance();
        const auto countOf = [&](const Arm &arm, const std::optional<QDate> &lower,
                                 const std::optional<QDate> &upper) {
            // Counting uses the non-page form of the clause, so the indexes can serve it.
            const Where w = whereFor(arm, lower, upper);
            // COUNT(*) always returns one row, so front() has a row to read.
            return asInt(
                db.rawQuery(QStringLiteral("SELECT COUNT(*) AS count FROM %1 a").arg(L(arm.table)) + w.text(),
                            w.params)
                    .front()
                    .value(u"count"));
        };

        // Type, date and status alone are counted from the month counts: whole months from the table, the
        // part months at the ends of a range from the bills. The same counts find the month a deep page
        // starts in, so a page never steps over more than a month of bills.
        const bool byMonth = !(m_filterProduct && !m_filterProduct->isEmpty()) &&
                             !(m_filterParty && !m_filterParty->isEmpty()) && !m_minAmount && !m_maxAmount &&
                             m_searchInvoice.isEmpty() && m_searchGeneral.isEmpty() && (from || !before);
        std::int64_t count = 0;
        // The rows before this page; 64-bit so that page times page size cannot overflow.
        const std::int64_t skip = std::int64_t{m_currentPage - 1} * kPageSize;
        std::optional<QString> olderThan; // the page starts in the months before this one
        // Without the month counts, the page offset is the full skip.
        std::int64_t offset = skip;
        if (byMonth) {
            std::vector<MonthCount> months = wholeMonths(db, arms, statuses, from, before);
            // Part months join the list under their lower bound's month; for example, a part from
            // M+3/1 to M+3/5 is keyed M+3.
            for (const auto &[lower, upper] : partMonths(from, before)) {
                std::int64_t bills = 0;
                for (const Arm *arm : arms)
                    bills += countOf(*arm, lower, upper);
                months.push_back({monthText(lower), bills});
            }
            // Newest month first, which is the page's own order.
            std::sort(months.begin(), months.end(),
                      [](const MonthCount &a, const MonthCount &b) { return a.month > b.month; });
            std::int64_t newer = 0; // bills in the months after months[i]
            // Walks the months while all bills in the months before i lie ahead of the page start.
            // Example: counts 40, 30, 50 and a skip of 60 give olderThan set to month 0 and an
            // offset of 20 into month 1.
            for (std::size_t i = 0; i < months.size() && newer <= skip; ++i) {
                // A row without month text never becomes the boundary.
                if (i > 0 && !months[i].month.isEmpty()) {
                    // A date such as "yyyy-MM-03" sorts after "yyyy-MM" as text, so `< olderThan`
                    // drops that month and every newer one.
                    olderThan = months[i - 1].month;
                    offset = skip - newer;
                }
                newer += months[i].bills;
            }
            count = 0;
            for (const MonthCount &m : months)
                count += m.bills;
        } else {
            // Filters outside the month table are counted per kind of bill over the whole range.
            for (const Arm *arm : arms)
                count += countOf(*arm, from, before);
        }
        m_totalCount = count;

        // Nothing is read when the page lies past the end or there are no kinds of bill.
        if (!arms.empty() && skip < count) {
            // Far down a filtered list the page is read from the oldest end, walking the shorter way.
            const bool fromOldest = !byMonth && skip > count / 2;
            // The last page can be shorter than a full page.
            const std::int64_t limit = std::min<std::int64_t>(kPageSize, count - skip);
            if (fromOldest)
                offset = count - skip - limit;
            QStringList selects;
            std::vector<Value> params;
            for (const Arm *arm : arms) {
                Where w = whereFor(*arm, from, before, true);
                if (olderThan)
                    w.add(L("a.") + L(arm->dateColumn) + QStringLiteral(" < ?"), {*olderThan});
                selects << QStringLiteral(
                               "SELECT a.id AS id, '%1' AS type, a.invoice_number AS invoice_number, "
                               "a.%2 AS t_date FROM %3 a")
                                   .arg(L(arm->type), L(arm->dateColumn), L(arm->table)) +
                               w.text();
                // The parameters are gathered in the order of the selects; the limit and the
                // offset follow at the end.
                params.insert(params.end(), w.params.begin(), w.params.end());
            }
            params.emplace_back(limit);
            params.emplace_back(offset);
            // Ties break on invoice number, type and id, so the two orders are exact reverses of
            // each other, which the reversal relies on.
            const QString order = fromOldest ? QStringLiteral(" ORDER BY t_date, invoice_number, type, id")
                                             : QStringLiteral(" ORDER BY t_date DESC, invoice_number DESC, "
                                                              "type DESC, id DESC");
            Rows page = db.rawQuery(selects.join(QStringLiteral(" UNION ALL ")) + order +
                                        QStringLiteral(" LIMIT ? OFFSET ?"),
                                    params);
            if (fromOldest)
                std::reverse(page.begin(), page.end());
            // The page's details, one statement per kind of bill, then laid out in the page's order.
            std::map<std::pair<QString, std::int64_t>, TransactionSummary> details;
            for (const Arm *arm : arms) {
                std::vector<Value> ids;
                for (const Row &row : page) {
                    // Only this kind's ids from the page go into its details statement.
                    if (asString(row.value(u"type")) == QLatin1String(arm->type))
                        ids.push_back(row.value(u"id"));
                }
                if (ids.empty())
                    continue;
                // LEFT JOIN keeps a bill with no matching party, whose party name then comes back
                // empty.
                const Rows rows = db.rawQuery(
                    QStringLiteral("SELECT a.id, a.invoice_number, a.%1 AS t_date, pt.name AS party_name, "
                                   "a.total_amount, a.paid_amount, a.balance_amount, a.payment_status, "
                                   "(SELECT GROUP_CONCAT(pr.name, ', ') FROM %2 i JOIN products pr ON pr.id "
                                   "= i.product_id WHERE i.%3 = a.id) AS products, "
                                   "(SELECT SUM(i.quantity) FROM %2 i WHERE i.%3 = a.id) AS total_qty "
                                   "FROM %4 a LEFT JOIN %5 pt ON pt.id = a.%6 WHERE a.id IN (%7)")
                        .arg(L(arm->dateColumn), L(arm->itemsTable), L(arm->itemsKey), L(arm->table),
                             L(arm->partyTable), L(arm->partyColumn),
                             placeholders(static_cast<qsizetype>(ids.size()))),
                    ids);
                for (const Row &d : rows) {
                    TransactionSummary summary;
                    summary.id = asInt(d.value(u"id"));
                    summary.type = L(arm->type);
                    summary.invoiceNumber = asString(d.value(u"invoice_number"));
                    summary.date = asDate(d.value(u"t_date"));
                    summary.party = asString(d.value(u"party_name"));
                    summary.totalAmount = asDouble(d.value(u"total_amount"));
                    summary.paidAmount = asDouble(d.value(u"paid_amount"));
                    summary.balanceAmount = asDouble(d.value(u"balance_amount"));
                    summary.paymentStatus = asString(d.value(u"payment_status"));
                    summary.products = asString(d.value(u"products"));
                    summary.totalQuantity = asDouble(d.value(u"total_qty"));
                    details.emplace(std::pair{summary.type, summary.id}, std::move(summary));
                }
            }
            // The summaries are laid out in page order; a page row whose details were not found is
            // left out.
            for (const Row &row : page) {
                const auto it = details.find({asString(row.value(u"type")), asInt(row.value(u"id"))});
                if (it != details.end())
                    m_transactions.push_back(it->second);
            }
        }
    } catch (const std::exception &e) {
        // Any rows gathered before the failure are dropped.
        m_transactions.clear();
        m_error = QStringLiteral("Unable to load transactions: ") + QString::fromUtf8(e.what());
        debugLog(m_error);
    }
    m_loading = false;
    notifyListeners();
}

PrintBillModel PrintController::assembleBill(const TransactionSummary &summary)
{
    return DatabaseHelper::instance().getPrintBill(summary.type, summary.id);
}

std::optional<PrintBillModel> PrintController::generateBillForTransaction(TransactionSummary summary)
{
    m_loading = true;
    m_error.clear();
    notifyListeners();
    std::optional<PrintBillModel> bill;
    try {
        bill = assembleBill(summary);
        // The current bill changes only on success; a failure keeps the previous one and returns
        // nothing.
        m_currentBill = bill;
    } catch (const std::exception &e) {
        m_error = QStringLiteral("Unable to load transaction details: ") + QString::fromUtf8(e.what());
        debugLog(QStringLiteral("PDF Generation Error: ") + QString::fromUtf8(e.what()));
    }
    m_loading = false;
    notifyListeners();
    return bill;
}

void PrintController::reloadFromFirstPage()
{
    m_currentPage = 1;
    loadTransactions();
}

void PrintController::setFilterType(const QString &type)
{
    if (type == m_filterType)
        return;
    m_filterType = type;
    // The party choice is cleared because the party list depends on the type, and that list is
    // rebuilt before the reload.
    m_filterParty.reset();
    _updatePartyList();
    reloadFromFirstPage();
}

void PrintController::setFilterDate(const QString &date)
{
    if (date == m_filterDate)
        return;
    m_filterDate = date;
    reloadFromFirstPage();
}

// No equality check here, so every call reloads.
void PrintController::setCustomDateRange(const QDate &start, const QDate &end)
{
    m_customStart = start;
    m_customEnd = end;
    m_filterDate = QStringLiteral("Custom Date Range");
    reloadFromFirstPage();
}

void PrintController::setFilterParty(const std::optional<QString> &party)
{
    if (party == m_filterParty)
        return;
    m_filterParty = party;
    reloadFromFirstPage();
}

void PrintController::setFilterProduct(const std::optional<QString> &product)
{
    if (product == m_filterProduct)
        return;
    m_filterProduct = product;
    reloadFromFirstPage();
}

void PrintController::setFilterPaymentStatus(const QString &status)
{
    if (status == m_filterStatus)
        return;
    m_filterStatus = status;
    reloadFromFirstPage();
}

void PrintController::setAmountRange(std::optional<double> min, std::optional<double> max)
{
    // Both ends are set together and reload even when unchanged.
    m_minAmount = min;
    m_maxAmount = max;
    reloadFromFirstPage();
}

void PrintController::setSearchInvoice(const QString &text)
{
    // Search setters reload on every call, even when the text is unchanged.
    m_searchInvoice = text;
    reloadFromFirstPage();
}

void PrintController::setSearchGeneral(const QString &text)
{
    m_searchGeneral = text;
    reloadFromFirstPage();
}

void PrintController::clearFilters()
{
    m_filterType = QStringLiteral("All");
    m_filterDate = QStringLiteral("All Dates");
    m_customStart.reset();
    m_customEnd.reset();
    m_filterParty.reset();
    m_filterProduct.reset();
    m_filterStatus = QStringLiteral("All");
    m_minAmount.reset();
    m_maxAmount.reset();
    m_searchInvoice.clear();
    m_searchGeneral.clear();
    // The page is reset directly because the reload follows below.
    m_currentPage = 1;
    _updatePartyList();
    loadTransactions();
}

void PrintController::setPage(int page)
{
    // Out-of-range pages are ignored; the count comes from the last load.
    if (page < 1 || page > pageCount())
        return;
    m_currentPage = page;
    loadTransactions();
}

// Example: page 5 of 9 gives 1, 0, 4, 5, 6, 0, 9, where 0 marks a gap. Pages three or more away,
// other than the first and last, are left out.
std::vector<int> PrintController::pagerEntries(int current, int pages)
{
    std::vector<int> entries;
    for (int p = 1; p <= pages; ++p) {
        const int distance = std::abs(p - current);
        if (p == 1 || p == pages || distance <= 1)
            entries.push_back(p);
        else if (distance == 2)
            entries.push_back(0);
    }
    return entries;
}

void PrintController::_loadFilterData()
{
    try {
        QStringList names;
        for (const Row &row :
             DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT name FROM products ORDER BY name")))
            names << asString(row.value(u"name"));
        // A failed read keeps the previous names; the party list below is refreshed either way.
        m_productNames = names;
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error loading filter data: ") + QString::fromUtf8(e.what()));
    }
    _updatePartyList();
}

void PrintController::_updatePartyList()
{
    try {
        QStringList names;
        DatabaseHelper &db = DatabaseHelper::instance();
        if (m_filterType == QLatin1String("All") || m_filterType == QLatin1String("Buyers")) {
            for (const Row &row : db.rawQuery(QStringLiteral("SELECT name FROM customers ORDER BY name")))
                names << asString(row.value(u"name"));
        }
        if (m_filterType == QLatin1String("All") || m_filterType == QLatin1String("Sellers")) {
            for (const Row &row : db.rawQuery(QStringLiteral("SELECT name FROM vendors ORDER BY name"))) {
                const QString name = asString(row.value(u"name"));
                // A name that is both a customer and a vendor appears only once.
                if (!names.contains(name))
                    names << name;
            }
        }
        // This also drops repeated customer names. The sort merges the two lists in case-sensitive
        // order.
        names.removeDuplicates();
        std::sort(names.begin(), names.end());
        m_partyNames = names;
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error updating party list: ") + QString::fromUtf8(e.what()));
    }
    // Listeners are notified even after a failed read.
    notifyListeners();
}
