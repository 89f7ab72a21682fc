/*
 * Wraps DatabaseHelper's customer and sale calls for the buyers screens. Most methods hold a
 * LoadingScope on m_depth; isLoading() is m_depth > 0, so nested calls such as addBuyer into
 * loadBuyers stay loading until the outermost ends. Successful writes chain into reads: add and
 * update reload the list and summary, and createSale reloads the selected buyer's statement.
 * updateSaleItem goes through getBuyer, which reloads the buyer and then its statement. recordSale
 * builds an invoice number and hands over to createSale.
 */
#include "controllers/buyer_controller.h"

#include "controllers/loading_scope.h"
#include "core/current_user.h"
#include "core/debug_log.h"
#include "database/database_helper.h"

#include <algorithm>

namespace {

QString failure(const char *prefix, const std::exception &e)
{
    return QString::fromUtf8(prefix) + QString::fromUtf8(e.what());
}

} // namespace

BuyerController::BuyerController(QObject *parent)
    : ChangeNotifier(parent)
{}

void BuyerController::loadBuyers()
{
    LoadingScope loading(*this, m_depth);
    try {
        m_buyers = DatabaseHelper::instance().getCustomerRows();
        m_error.clear();
    } catch (const std::exception &e) {
        m_error = failure("Failed to load buyers: ", e);
        // Returning here skips the summary, so a failed list load keeps the previous summary too.
        return;
    }
    loadBuyersSummary();
}

void BuyerController::loadBuyersSummary()
{
    try {
        m_summary = PartySummaries(DatabaseHelper::instance().getBuyersSummary());
    } catch (const std::exception &e) {
        debugLog(failure("Failed to load buyers summary: ", e));
        // Logged only: m_error is left alone and no one is notified, so the screens keep the old
        // summary silently.
        return;
    }
    notifyListeners();
}

void BuyerController::filterBuyers(const QString &filter)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        // The text must match exactly; "active" in lower case falls to the else branch and loads
        // every buyer.
        if (filter == QLatin1String("Active"))
            m_buyers = db.getCustomerRows(true);
        else if (filter == QLatin1String("Inactive"))
            m_buyers = db.getCustomerRows(false);
        else
            m_buyers = db.getCustomerRows();
    } catch (const std::exception &e) {
        // A success here does not clear m_error, and a failure keeps the previous list.
        m_error = failure("Failed to filter buyers: ", e);
    }
}

void BuyerController::searchBuyers(const QString &text)
{
    LoadingScope loading(*this, m_depth);
    try {
        m_buyers = DatabaseHelper::instance().searchCustomerRows(text);
    } catch (const std::exception &e) {
        m_error = failure("Failed to search buyers: ", e);
    }
}

int BuyerController::activeBuyers() const
{
    return static_cast<int>(
        std::count_if(m_buyers.begin(), m_buyers.end(), [](const PartyRow &c) { return c.isActive; }));
}

bool BuyerController::addBuyer(const CustomerModel &buyer)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper::instance().createCustomer(buyer);
    } catch (const std::exception &e) {
        m_error = failure("Failed to add buyer: ", e);
        return false;
    }
    loadBuyers();
    return true;
}

bool BuyerController::updateBuyer(const CustomerModel &buyer)
{
    LoadingScope loading(*this, m_depth);
    try {
        // A result of 0 is treated as no stored buyer with that id, reported as a failure without
        // reloading the list.
        if (DatabaseHelper::instance().updateCustomer(buyer) == 0) {
            m_error = QStringLiteral("Failed to update buyer: no such buyer");
            return false;
        }
    } catch (const std::exception &e) {
        m_error = failure("Failed to update buyer: ", e);
        return false;
    }
    loadBuyers();
    return true;
}

void BuyerController::getBuyer(std::int64_t id)
{
    LoadingScope loading(*this, m_depth);
    try {
        m_selectedBuyer = DatabaseHelper::instance().getCustomerById(id);
        m_error.clear();
        // Both errors are cleared on a successful read, even when the lookup finds no buyer.
        m_loadError.clear();
    } catch (const std::exception &e) {
        m_selectedBuyer.reset();
        m_statement.clear();
        // The selection and statement are dropped together, so a screen never shows a statement
        // for a buyer that failed to load.
        m_error = m_loadError = failure("Failed to get buyer: ", e);
        return;
    }
    // Only a found buyer gets its statement loaded; a missing one leaves the statement empty.
    if (m_selectedBuyer)
        loadBuyerSales(id);
    else
        m_statement.clear();
}

std::optional<CustomerModel> BuyerController::findBuyer(std::int64_t id)
{
    try {
        return DatabaseHelper::instance().getCustomerById(id);
    } catch (const std::exception &e) {
        m_error = failure("Failed to get buyer: ", e);
        // Unlike getBuyer, this leaves m_selectedBuyer, the statement and m_loadError untouched.
        return std::nullopt;
    }
}

void BuyerController::loadBuyerSales(std::int64_t id)
{
    LoadingScope loading(*this, m_depth);
    try {
        m_statement.load(id);
        m_loadError.clear();
    } catch (const std::exception &e) {
        // The statement is left as it was, and the message goes to both error() and loadError().
        m_error = m_loadError = failure("Failed to load buyer sales: ", e);
    }
}

bool BuyerController::createSale(const SaleModel &sale, const std::vector<SaleItemModel> &lines)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper::instance().saveSaleTransaction(sale, lines);
    } catch (const std::exception &e) {
        m_error = failure("Failed to save sale: ", e);
        return false;
    }
    // Only the selected buyer's statement is reloaded, and only when that buyer has a stored id.
    if (m_selectedBuyer && m_selectedBuyer->id)
        loadBuyerSales(*m_selectedBuyer->id);
    return true;
}

bool BuyerController::updateSaleItem(std::int64_t saleItemId, double unitQty, double kgPerUnit,
                                     double sellingRate)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper::instance().updateSaleItemTransaction(saleItemId, unitQty, kgPerUnit, sellingRate);
    } catch (const std::exception &e) {
        m_error = failure("Failed to update sale item: ", e);
        return false;
    }
    // The buyer again, and with it its sales.
    if (m_selectedBuyer && m_selectedBuyer->id)
        getBuyer(*m_selectedBuyer->id);
    return true;
}

bool BuyerController::recordSale(const TransactionResult &result)
{
    // Without a stored buyer there is no id to bill, so the save is refused before any read.
    if (!m_selectedBuyer || !m_selectedBuyer->id) {
        m_error = QStringLiteral("Failed to save sale: no buyer selected");
        return false;
    }
    QString invoice;
    try {
        // The candidate is "INV-" plus the full millisecond count, stepped on to the next number
        // no sale uses.
        invoice = DatabaseHelper::instance().nextFreeInvoiceNumber(
            BillType::Sale, QStringLiteral("INV-%1").arg(nowLocal().toMSecsSinceEpoch()));
    } catch (const std::exception &e) {
        m_error = failure("Failed to save sale: ", e);
        // This path holds no LoadingScope, so it notifies itself to make the error visible.
        notifyListeners();
        return false;
    }
    // createSale holds the loading scope and reloads the statement on success.
    return createSale(saleOf(result, *m_selectedBuyer->id, invoice, current_user::id()), saleLinesOf(result));
}
