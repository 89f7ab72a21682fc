#pragma once

#include "controllers/party_statement.h"
#include "core/change_notifier.h"
#include "models/bill_draft.h"
#include "models/party_row.h"
#include "models/party_summaries.h"
#include "models/product_model.h"
#include "models/purchase_item_model.h"
#include "models/purchase_model.h"
#include "models/vendor_model.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The state of the sellers list and of a seller's details screen. Every operation but the summary load
// and the product-id lookup notifies when it starts and when it ends; isLoading() holds while one runs. A
// failure leaves its message in error().
class SellerController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SellerController)

public:
    explicit SellerController(QObject *parent = nullptr);

    // Every seller in row order, then the summary, then the filters; clears the error.
    void loadSellers();
    // Purchase totals of every seller, by name. A failure is only logged and keeps the previous summary.
    void loadSellersSummary();

    // "All", "Active" or "Inactive" (any other text counts as "All"); applied at once, in memory.
    void setStatusFilter(const QString &filter);
    const QString &statusFilter() const { return m_statusFilter; }
    // Keeps sellers whose name, phone or e-mail contains it in any letter case; applied after the status.
    void setSearchQuery(const QString &query);
    const QString &searchQuery() const { return m_searchQuery; }

    // Saves the seller and links it to the products (each id once, in the order given), then reloads.
    bool addSeller(const VendorModel &seller, const std::vector<std::int64_t> &productIds);
    // With ids, the seller's links are replaced by them (each once); without, they are left alone. Then
    // reloads. False (and the error text) when the store refuses or the seller is not stored.
    bool updateSeller(const VendorModel &seller,
                      const std::optional<std::vector<std::int64_t>> &productIds = std::nullopt);
    // Selected seller (none when there is no such seller); clears the error. Does not load purchases.
    void getSeller(std::int64_t id);
    // The stored seller, for the seller form; nothing when there is none or it cannot be read (then with
    // the error text). A lookup: it does not notify.
    std::optional<VendorModel> findSeller(std::int64_t id);
    // The seller's statement (its purchases' totals and the newest changes; lines and payments are read
    // in pages through statement()) and its linked active products.
    void loadSellerPurchases(std::int64_t id);
    // The products linked to the seller, in link order; nothing when they cannot be read (logged). A
    // form that gets nothing must not save a list in their place: it saves with updateSeller(seller).
    std::optional<std::vector<std::int64_t>> getVendorProductIds(std::int64_t sellerId);
    // Ledger operations; on success the selected seller's statement is reloaded (and, after a line
    // correction, the seller). A failure leaves the statement as it was, with the message in error().
    bool createPurchase(const PurchaseModel &purchase, const std::vector<PurchaseItemModel> &lines);
    bool updatePurchaseItem(std::int64_t purchaseItemId, double unitQty, double kgPerUnit,
                            double purchaseRate);
    // A purchase from the selected seller out of the add-purchase dialog: the next free "PUR-" +
    // milliseconds number, the signed-in user, each line in its product's unit.
    bool recordPurchase(const TransactionResult &result);
    // The selected seller with only its bulk amount changed (its product links stay); then the seller
    // again.
    bool updateBulkAmount(double bulkAmount);

    bool isLoading() const { return m_depth > 0; }
    // The last failure's message; cleared by the next successful list load or record lookup.
    const QString &error() const { return m_error; }
    // Why the selected seller or its statement could not be read; empty once they were.
    const QString &loadError() const { return m_loadError; }

    // The list's rows; findSeller gives the record the seller form edits.
    const std::vector<PartyRow> &allSellers() const { return m_allSellers; }
    // What the list shows: all sellers through the status filter and the search.
    const std::vector<PartyRow> &filteredSellers() const { return m_filteredSellers; }
    int activeSellers() const;
    int totalSellers() const { return static_cast<int>(m_allSellers.size()); }

    // One row per seller, by name, with its purchases' total, paid and pending amounts; find(id) gives a
    // seller's row, totals() the procurement and the pending payables of all sellers.
    const PartySummaries &sellersSummary() const { return m_summary; }

    const std::optional<VendorModel> &selectedSeller() const { return m_selectedSeller; }
    // The selected seller's statement; its pages are newest purchase first, then the highest id.
    PartyStatement &statement() { return m_statement; }
    const PartyStatement &statement() const { return m_statement; }
    // Active products linked to the seller, by name.
    const std::vector<ProductModel> &assignedProducts() const { return m_assignedProducts; }

private:
    void applyFilters();

    int m_depth = 0;
    QString m_error;
    QString m_statusFilter = QStringLiteral("All");
    QString m_searchQuery;
    std::vector<PartyRow> m_allSellers;
    std::vector<PartyRow> m_filteredSellers;
    PartySummaries m_summary;
    QString m_loadError;
    std::optional<VendorModel> m_selectedSeller;
    PartyStatement m_statement{BillType::Purchase};
    std::vector<ProductModel> m_assignedProducts;
};
