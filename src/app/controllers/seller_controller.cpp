/*
 * Runs the seller screens over the DatabaseHelper singleton, turning each store exception into a
 * prefixed message in m_error, or only a debug log, instead of letting it escape. Seller writes
 * reload the whole list afterwards; purchase writes reload the selected seller's statement. Each
 * operation holds a LoadingScope over m_depth, a counter rather than a flag, because operations
 * call one another (updateBulkAmount calls updateSeller, which calls loadSellers). Filtering runs
 * in memory over the last rows loaded.
 */
#include "controllers/seller_controller.h"

#include "controllers/loading_scope.h"
#include "core/current_user.h"
#include "core/debug_log.h"
#include "database/database_helper.h"

#include <algorithm>
#include <unordered_set>

namespace {

QString failure(const char *prefix, const std::exception &e)
{
    return QString::fromUtf8(prefix) + QString::fromUtf8(e.what());
}

// Each id once, first occurrence first: a repeated id would break the seller's unique links.
std::vector<std::int64_t> eachOnce(const std::vector<std::int64_t> &ids)
{
    std::vector<std::int64_t> result;
    std::unordered_set<std::int64_t> seen;
    for (const std::int64_t id : ids) {
        // For {3, 5, 3, 7} the result is {3, 5, 7}: the insert fails for the second 3.
        if (seen.insert(id).second)
            result.push_back(id);
    }
    return result;
}

} // namespace

SellerController::SellerController(QObject *parent)
    : ChangeNotifier(parent)
{}

void SellerController::loadSellers()
{
    // A failed list read returns before the summary and the filters, so the rows filtered before
    // stay shown.
    LoadingScope loading(*this, m_depth);
    try {
        m_allSellers = DatabaseHelper::instance().getVendorRows();
        m_error.clear();
    } catch (const std::exception &e) {
        m_error = failure("Failed to load sellers: ", e);
        return;
    }
    loadSellersSummary();
    applyFilters();
}

void SellerController::loadSellersSummary()
{
    try {
        // The summary is replaced and listeners told only on success; a failure returns without
        // notifying.
        m_summary = PartySummaries(DatabaseHelper::instance().getSellersSummary());
    } catch (const std::exception &e) {
        debugLog(failure("Failed to load sellers summary: ", e));
        return;
    }
    notifyListeners();
}

void SellerController::setStatusFilter(const QString &filter)
{
    m_statusFilter = filter;
    applyFilters();
}

void SellerController::setSearchQuery(const QString &query)
{
    m_searchQuery = query;
    applyFilters();
}

void SellerController::applyFilters()
{
    // Lower-cased once so every field comparison ignores letter case; an empty query skips the
    // text test entirely.
    const QString query = m_searchQuery.toLower();
    auto contains = [&](const std::optional<QString> &text) {
        return text && text->toLower().contains(query);
    };
    m_filteredSellers.clear();
    for (const PartyRow &seller : m_allSellers) {
        if (m_statusFilter == QLatin1String("Active") && !seller.isActive)
            continue;
        if (m_statusFilter == QLatin1String("Inactive") && seller.isActive)
            continue;
        if (!query.isEmpty() && !seller.name.toLower().contains(query) && !contains(seller.phone) &&
            !contains(seller.email))
            continue;
        m_filteredSellers.push_back(seller);
    }
    notifyListeners();
}

int SellerController::activeSellers() const
{
    return static_cast<int>(std::count_if(m_allSellers.begin(), m_allSellers.end(),
                                          [](const PartyRow &v) { return v.isActive; }));
}

bool SellerController::addSeller(const VendorModel &seller, const std::vector<std::int64_t> &productIds)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper::instance().createVendorWithProducts(seller, eachOnce(productIds));
    } catch (const std::exception &e) {
        m_error = failure("Failed to add seller: ", e);
        return false;
    }
    loadSellers();
    return true;
}

bool SellerController::updateSeller(const VendorModel &seller,
                                    const std::optional<std::vector<std::int64_t>> &productIds)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        // With ids the links are replaced as well; without, only the seller's own fields are
        // written. A result of 0 is taken as no stored seller with this id.
        const int updated =
            productIds ? db.updateVendorWithProducts(seller, eachOnce(*productIds)) : db.updateVendor(seller);
        if (updated == 0) {
            m_error = QStringLiteral("Failed to update seller: no such seller");
            return false;
        }
    } catch (const std::exception &e) {
        m_error = failure("Failed to update seller: ", e);
        return false;
    }
    loadSellers();
    return true;
}

void SellerController::getSeller(std::int64_t id)
{
    LoadingScope loading(*this, m_depth);
    try {
        // On success both messages are cleared; on failure the selection is dropped so the old
        // seller is not shown beside the new error.
        m_selectedSeller = DatabaseHelper::instance().getVendorById(id);
        m_error.clear();
        m_loadError.clear();
    } catch (const std::exception &e) {
        m_selectedSeller.reset();
        m_error = m_loadError = failure("Failed to get seller: ", e);
    }
}

std::optional<VendorModel> SellerController::findSeller(std::int64_t id)
{
    try {
        // No LoadingScope here, so a lookup does not notify; a failure sets m_error but leaves
        // m_loadError alone.
        return DatabaseHelper::instance().getVendorById(id);
    } catch (const std::exception &e) {
        m_error = failure("Failed to get seller: ", e);
        return std::nullopt;
    }
}

void SellerController::loadSellerPurchases(std::int64_t id)
{
    LoadingScope loading(*this, m_depth);
    try {
        // The statement loads first; if it or the product read throws, the statement is cleared
        // and m_assignedProducts keeps whatever it held.
        m_statement.load(id);
        m_assignedProducts = DatabaseHelper::instance().getVendorAssignedProducts(id);
        m_loadError.clear();
    } catch (const std::exception &e) {
        m_statement.clear();
        m_error = m_loadError = failure("Failed to load seller purchases: ", e);
    }
}

std::optional<std::vector<std::int64_t>> SellerController::getVendorProductIds(std::int64_t sellerId)
{
    try {
        // Failures are only logged and m_error is untouched; nullopt is distinct from an empty
        // link list.
        return DatabaseHelper::instance().getVendorProductIds(sellerId);
    } catch (const std::exception &e) {
        debugLog(failure("Failed to get vendor product ids: ", e));
        return std::nullopt;
    }
}

bool SellerController::createPurchase(const PurchaseModel &purchase,
                                      const std::vector<PurchaseItemModel> &lines)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper::instance().savePurchaseTransaction(purchase, lines);
    } catch (const std::exception &e) {
        m_error = failure("Failed to save purchase: ", e);
        return false;
    }
    // The reload needs a stored seller to be selected; the purchase itself is saved whatever is
    // selected.
    if (m_selectedSeller && m_selectedSeller->id)
        loadSellerPurchases(*m_selectedSeller->id);
    return true;
}

bool SellerController::updatePurchaseItem(std::int64_t purchaseItemId, double unitQty, double kgPerUnit,
                                          double purchaseRate)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper::instance().updatePurchaseItemTransaction(purchaseItemId, unitQty, kgPerUnit,
                                                                 purchaseRate);
    } catch (const std::exception &e) {
        m_error = failure("Failed to update purchase item: ", e);
        return false;
    }
    if (m_selectedSeller && m_selectedSeller->id) {
        const std::int64_t id = *m_selectedSeller->id;
        loadSellerPurchases(id);
        getSeller(id);
    }
    return true;
}

bool SellerController::recordPurchase(const TransactionResult &result)
{
    // Checked before the invoice lookup, so nothing is read from the store when there is no seller
    // to charge.
    if (!m_selectedSeller || !m_selectedSeller->id) {
        m_error = QStringLiteral("Failed to save purchase: no seller selected");
        return false;
    }
    QString invoice;
    try {
        // The candidate handed to the store is "PUR-" followed by the current local time in
        // milliseconds since the epoch.
        invoice = DatabaseHelper::instance().nextFreeInvoiceNumber(
            BillType::Purchase, QStringLiteral("PUR-%1").arg(nowLocal().toMSecsSinceEpoch()));
    } catch (const std::exception &e) {
        m_error = failure("Failed to save purchase: ", e);
        // No LoadingScope is held at this point, so listeners are told of the error directly;
        // createPurchase holds its own.
        notifyListeners();
        return false;
    }
    return createPurchase(purchaseOf(result, *m_selectedSeller->id, invoice, current_user::id()),
                          purchaseLinesOf(result));
}

bool SellerController::updateBulkAmount(double bulkAmount)
{
    if (!m_selectedSeller || !m_selectedSeller->id)
        return false;
    // Held across updateSeller, getSeller and loadSellerPurchases, so isLoading stays true from
    // the first call to the last.
    LoadingScope loading(*this, m_depth);
    VendorModel seller = *m_selectedSeller;
    seller.bulkAmount = bulkAmount;
    if (!updateSeller(seller))
        return false;
    // updateSeller reloaded only the list; the selected seller and its statement are read again
    // here.
    getSeller(*seller.id);
    loadSellerPurchases(*seller.id);
    return true;
}
