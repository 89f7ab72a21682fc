#pragma once

#include "core/change_notifier.h"
#include "models/bill_draft.h"
#include "models/party_row.h"
#include "models/party_statement.h"
#include "models/product_row.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The state of the new sale and new purchase screens and of the add-sale / add-purchase dialog: the
// active parties and products, the stock read when the screen opened, invoice numbers, and saving.
class BillEntryController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillEntryController)

public:
    explicit BillEntryController(BillType type, QObject *parent = nullptr);

    BillType type() const { return m_type; }
    bool isSale() const { return m_type == BillType::Sale; }

    // The active buyers (or sellers) and products; for a sale also every product's stock, in one query.
    // Clears the error; a failure leaves "Failed to load sale data: " / "Failed to load form data: ".
    void load();
    // The active products only (the dialog of the details screens).
    void loadProducts();

    bool isLoading() const { return m_loading; }
    const QString &error() const { return m_error; }
    const std::vector<PartyRow> &parties() const { return m_parties; }
    const std::vector<ProductRow> &products() const { return m_products; }
    const ProductRow *product(std::int64_t id) const;
    // Stock as read when loading; 0 for a product without any.
    double stockOf(std::int64_t productId) const;
    // Stock read now; nothing (and the error text) when the store cannot be read.
    std::optional<double> currentStock(std::int64_t productId);

    // "INV-" or "PUR-" and the clock's milliseconds without their first seven digits (six digits today),
    // stepped on to the next number no bill uses. Remembered as the suggested number.
    QString suggestInvoiceNumber();
    const QString &suggestedInvoiceNumber() const { return m_suggested; }

    struct SaveOutcome
    {
        enum class Status
        {
            Saved,
            Refused, // a typed invoice number another bill already has: nothing was written
            Failed,  // the ledger or the store refused: nothing was written
        };
        Status status = Status::Failed;
        QString invoiceNumber; // the number the bill was saved under
        QString message;       // what to show for a refusal or failure
    };
    // Saves the bill by the signed-in user. An empty invoice number becomes the prefix and the full
    // milliseconds; the suggested number, when another bill took it meanwhile, steps on to the next free
    // one; any other number already used is refused before anything is written.
    SaveOutcome save(BillHeader header, const std::vector<BillLineDraft> &lines);

private:
    QString prefix() const;

    BillType m_type;
    bool m_loading = false;
    QString m_error;
    QString m_suggested;
    std::vector<PartyRow> m_parties;
    std::vector<ProductRow> m_products;
    std::unordered_map<std::int64_t, double> m_stock;
};
