#include "controllers/print_controller.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "database/database_helper.h"
#include "models/model_parsing.h"

#include <algorithm>
#include <cmath>

namespace {

// One of the two kinds of bill the list unites.
struct Arm
{
    const char *table;
    const char *dateColumn;
    const char *partyTable;
    const char *partyColumn;
    const char *itemsTable;
    const char *itemsKey;
    const char *type;
};
const Arm kSales{"sales", "sale_date", "customers", "customer_id", "sale_items", "sale_id", "Sale"};
const Arm kPurchases{"purchases",      "purchase_date", "vendors", "vendor_id",
                     "purchase_items", "purchase_id",   "Purchase"};

QString L(const char *text)
{
    return QString::fromLatin1(text);
}

// A LIKE pattern that finds the text anywhere, its "%", "_" and "\" taken as themselves (with ESCAPE '\').
QString containing(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

struct Where
{
    QStringList conditions;
    std::vector<Value> params;

    void add(const QString &condition, std::vector<Value> values = {})
    {
        conditions << condition;
        params.insert(params.end(), values.begin(), values.end());
    }
    QString text() const
    {
        return conditions.isEmpty() ? QString()
                                    : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
};

} // namespace

PrintController::PrintController(QObject *parent, bool load)
    : ChangeNotifier(parent)
{
    if (!load)
        return;
    _loadFilterData();
    loadTransactions();
}

int PrintController::pageCount() const
{
    return static_cast<int>((m_totalCount + kPageSize - 1) / kPageSize);
}

void PrintController::loadTransactions()
{
    m_loading = true;
    m_error.clear();
    notifyListeners();
    m_transactions.clear();
    try {
        if (m_minAmount && m_maxAmount && *m_minAmount > *m_maxAmount)
            throw std::runtime_error("the minimum amount is above the maximum");
        // Dates compare as stored text: a day runs from its "yyyy-MM-dd" to the next day's.
        const QDate today = nowLocal().date();
        std::optional<QDate> from;
        std::optional<QDate> before;
        if (m_filterDate == QLatin1String("Today")) {
            from = today;
            before = today.addDays(1);
        } else if (m_filterDate == QLatin1String("Yesterday")) {
            from = today.addDays(-1);
            before = today;
        } else if (m_filterDate == QLatin1String("This Week")) {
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
            before = m_customEnd->addDays(1);
        }

        const auto whereFor = [&](const Arm &arm) {
            Where w;
            const QString date = L("a.") + L(arm.dateColumn);
            if (from)
                w.add(date + QStringLiteral(" >= ?"), {dayText(*from)});
            if (before)
                w.add(date + QStringLiteral(" < ?"), {dayText(*before)});
            if (m_filterProduct && !m_filterProduct->isEmpty())
                w.add(QStringLiteral("a.id IN (SELECT i.%1 FROM %2 i WHERE i.product_id IN "
                                     "(SELECT id FROM products WHERE name = ?))")
                          .arg(L(arm.itemsKey), L(arm.itemsTable)),
                      {*m_filterProduct});
            if (m_filterParty && !m_filterParty->isEmpty())
                w.add(QStringLiteral("a.%1 IN (SELECT id FROM %2 WHERE name = ?)")
                          .arg(L(arm.partyColumn), L(arm.partyTable)),
                      {*m_filterParty});
            if (m_filterStatus == QLatin1String("Pending"))
                w.add(QStringLiteral("a.payment_status IN ('Partial', 'Unpaid', 'Pending')"));
            else if (m_filterStatus != QLatin1String("All"))
                w.add(QStringLiteral("a.payment_status = ?"), {m_filterStatus});
            if (m_minAmount)
                w.add(QStringLiteral("a.total_amount >= ?"), {*m_minAmount});
            if (m_maxAmount)
                w.add(QStringLiteral("a.total_amount <= ?"), {*m_maxAmount});
            if (!m_searchInvoice.isEmpty())
                w.add(QStringLiteral("a.invoice_number LIKE ? ESCAPE '\\'"), {containing(m_searchInvoice)});
            if (!m_searchGeneral.isEmpty()) {
                // Driven from the parties and products whose names match, not from every bill's lines.
                const QString pattern = containing(m_searchGeneral);
                w.add(QStringLiteral("(a.invoice_number LIKE ? ESCAPE '\\' OR a.%1 IN (SELECT id FROM %2 "
                                     "WHERE name LIKE ? "
                                     "ESCAPE '\\') OR a.id IN (SELECT i.%3 FROM %4 i WHERE i.product_id IN "
                                     "(SELECT id FROM products WHERE name LIKE ? ESCAPE '\\')))")
                          .arg(L(arm.partyColumn), L(arm.partyTable), L(arm.itemsKey), L(arm.itemsTable)),
                      {pattern, pattern, pattern});
            }
            return w;
        };

        std::vector<const Arm *> arms;
        if (m_filterType == QLatin1String("All") || m_filterType == QLatin1String("Buyers"))
            arms.push_back(&kSales);
        if (m_filterType == QLatin1String("All") || m_filterType == QLatin1String("Sellers"))
            arms.push_back(&kPurchases);

        DatabaseHelper &db = DatabaseHelper::instance();
        std::int64_t count = 0;
        QStringList selects;
        std::vector<Value> params;
        for (const Arm *arm : arms) {
            const Where w = whereFor(*arm);
            count +=
                asInt(db.rawQuery(QStringLiteral("SELECT COUNT(*) AS count FROM %1 a").arg(L(arm->table)) +
                                      w.text(),
                                  w.params)
                          .front()
                          .value(u"count"));
            selects
                << QStringLiteral(
                       "SELECT a.id AS id, '%1' AS type, a.invoice_number AS invoice_number, a.%2 AS t_date "
                       "FROM %3 a")
                           .arg(L(arm->type), L(arm->dateColumn), L(arm->table)) +
                       w.text();
            params.insert(params.end(), w.params.begin(), w.params.end());
        }
        m_totalCount = count;
        if (!selects.isEmpty()) {
            params.push_back(std::int64_t{kPageSize});
            params.push_back(std::int64_t{(m_currentPage - 1) * kPageSize});
            const Rows page = db.rawQuery(
                QStringLiteral("SELECT id, type FROM (") + selects.join(QStringLiteral(" UNION ALL ")) +
                    QStringLiteral(") ORDER BY t_date DESC, invoice_number DESC LIMIT ? OFFSET ?"),
                params);
            for (const Row &row : page) {
                const Arm &arm = asString(row.value(u"type")) == QLatin1String("Sale") ? kSales : kPurchases;
                const Rows detail = db.rawQuery(
                    QStringLiteral("SELECT a.id, a.invoice_number, a.%1 AS t_date, pt.name AS party_name, "
                                   "a.total_amount, "
                                   "a.paid_amount, a.balance_amount, a.payment_status, "
                                   "(SELECT GROUP_CONCAT(pr.name, ', ') FROM %2 i JOIN products pr ON pr.id "
                                   "= i.product_id "
                                   "WHERE i.%3 = a.id) AS products, "
                                   "(SELECT SUM(i.quantity) FROM %2 i WHERE i.%3 = a.id) AS total_qty "
                                   "FROM %4 a LEFT JOIN %5 pt ON pt.id = a.%6 WHERE a.id = ?")
                        .arg(L(arm.dateColumn), L(arm.itemsTable), L(arm.itemsKey), L(arm.table),
                             L(arm.partyTable), L(arm.partyColumn)),
                    {row.value(u"id")});
                if (detail.empty())
                    continue;
                const Row &d = detail.front();
                TransactionSummary summary;
                summary.id = asInt(d.value(u"id"));
                summary.type = L(arm.type);
                summary.invoiceNumber = asString(d.value(u"invoice_number"));
                summary.date = asDate(d.value(u"t_date"));
                summary.party = asString(d.value(u"party_name"));
                summary.totalAmount = asDouble(d.value(u"total_amount"));
                summary.paidAmount = asDouble(d.value(u"paid_amount"));
                summary.balanceAmount = asDouble(d.value(u"balance_amount"));
                summary.paymentStatus = asString(d.value(u"payment_status"));
                summary.products = asString(d.value(u"products"));
                summary.totalQuantity = asDouble(d.value(u"total_qty"));
                m_transactions.push_back(summary);
            }
        }
    } catch (const std::exception &e) {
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
    m_minAmount = min;
    m_maxAmount = max;
    reloadFromFirstPage();
}

void PrintController::setSearchInvoice(const QString &text)
{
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
    m_currentPage = 1;
    _updatePartyList();
    loadTransactions();
}

void PrintController::setPage(int page)
{
    if (page < 1 || page > pageCount())
        return;
    m_currentPage = page;
    loadTransactions();
}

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
                if (!names.contains(name))
                    names << name;
            }
        }
        names.removeDuplicates();
        std::sort(names.begin(), names.end());
        m_partyNames = names;
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error updating party list: ") + QString::fromUtf8(e.what()));
    }
    notifyListeners();
}
