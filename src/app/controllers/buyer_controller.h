#pragma once

#include "controllers/party_statement.h"
#include "core/change_notifier.h"
#include "models/bill_draft.h"
#include "models/customer_model.h"
#include "models/party_row.h"
#include "models/party_summaries.h"
#include "models/sale_item_model.h"
#include "models/sale_model.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The state of the buyers list and of a buyer's details screen. Every operation but the summary load
// notifies when it starts and when it ends; isLoading() holds while one runs. A failure leaves its message
// in error().
class BuyerController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyerController)

public:
    explicit BuyerController(QObject *parent = nullptr);

    // Every buyer in row order, then the summary; clears the error.
    void loadBuyers();
    // Sales totals of every buyer, by name. A failure is only logged and keeps the previous summary.
    void loadBuyersSummary();
    // "All", "Active" or "Inactive" (any other text counts as "All"); the summary is not reloaded.
    void filterBuyers(const QString &filter);
    // Buyers whose name or phone contains the text ("%" and "_" in it act as wildcards).
    void searchBuyers(const QString &text);
    // Save, then reload the list; false (and the error text) when the store refuses or the buyer to
    // update is not stored. No duplicate test.
    bool addBuyer(const CustomerModel &buyer);
    bool updateBuyer(const CustomerModel &buyer);
    // Selected buyer (none when there is no such buyer), then its statement; clears the error.
    void getBuyer(std::int64_t id);
    // The stored buyer, for the buyer form; nothing when there is none or it cannot be read (then with
    // the error text). A lookup: it does not notify.
    std::optional<CustomerModel> findBuyer(std::int64_t id);
    // The buyer's statement: its sales' totals and the newest changes; the lines and payments are read
    // in pages through statement().
    void loadBuyerSales(std::int64_t id);
    // Ledger operations; on success the selected buyer's statement is reloaded (and, after a line
    // correction, the buyer). A failure leaves the statement as it was, with the message in error().
    bool createSale(const SaleModel &sale, const std::vector<SaleItemModel> &lines);
    bool updateSaleItem(std::int64_t saleItemId, double unitQty, double kgPerUnit, double sellingRate);
    // A sale for the selected buyer from the add-sale dialog: the next free "INV-" + milliseconds number,
    // the signed-in user, each line in its product's unit.
    bool recordSale(const TransactionResult &result);

    bool isLoading() const { return m_depth > 0; }
    // The last failure's message; cleared by the next successful list load or record lookup.
    const QString &error() const { return m_error; }
    // Why the selected buyer or its statement could not be read; empty once they were.
    const QString &loadError() const { return m_loadError; }

    // The list's rows; findBuyer gives the record the buyer form edits.
    const std::vector<PartyRow> &buyers() const { return m_buyers; }
    int activeBuyers() const;
    int totalBuyers() const { return static_cast<int>(m_buyers.size()); }

    // One row per buyer, by name, with its sales' total, received and pending amounts; find(id) gives a
    // buyer's row, totals() the lifetime sales and the pending receivables of all buyers.
    const PartySummaries &buyersSummary() const { return m_summary; }

    const std::optional<CustomerModel> &selectedBuyer() const { return m_selectedBuyer; }
    // The selected buyer's statement; its pages are newest sale first, then the highest sale id.
    PartyStatement &statement() { return m_statement; }
    const PartyStatement &statement() const { return m_statement; }

private:
    int m_depth = 0;
    QString m_error;
    std::vector<PartyRow> m_buyers;
    PartySummaries m_summary;
    QString m_loadError;
    std::optional<CustomerModel> m_selectedBuyer;
    PartyStatement m_statement{BillType::Sale};
};
