/*
 * Serves the bill entry screens from DatabaseHelper; m_type picks "INV-", customers and stock for
 * a sale, or "PUR-" and vendors without stock. load and loadProducts set m_loading and notify
 * before and after their reads. The lookups answer from what was loaded, except currentStock,
 * which reads now. suggestInvoiceNumber remembers its result so save can tell an untouched
 * suggestion from a typed number. Failures are caught and turned into prefixed text in m_error
 * rather than thrown.
 */
#include "controllers/bill_entry_controller.h"

#include "core/clock.h"
#include "core/current_user.h"
#include "database/database_helper.h"

#include <algorithm>

namespace {

QString failure(const QString &prefix, const std::exception &e)
{
    return prefix + QString::fromUtf8(e.what());
}

} // namespace

BillEntryController::BillEntryController(BillType type, QObject *parent)
    : ChangeNotifier(parent)
    , m_type(type)
{}

QString BillEntryController::prefix() const
{
    return isSale() ? QStringLiteral("INV-") : QStringLiteral("PUR-");
}

void BillEntryController::load()
{
    m_loading = true;
    notifyListeners();
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        std::vector<PartyRow> parties = isSale() ? db.getCustomerRows(true) : db.getVendorRows();
        // Vendor rows arrive unfiltered, so inactive parties are removed here for both bill types.
        std::erase_if(parties, [](const PartyRow &p) { return !p.isActive; });
        m_products = db.getActiveProductRows();
        // A purchase needs no stock, so the map is emptied and stockOf then answers 0 for every
        // product.
        m_stock = isSale() ? db.getCurrentStockByProduct() : std::unordered_map<std::int64_t, double>{};
        // The parties are replaced only after every read succeeded, so a failing read keeps the
        // previous parties.
        m_parties = std::move(parties);
        m_error.clear();
    } catch (const std::exception &e) {
        m_error = failure(isSale() ? QStringLiteral("Failed to load sale data: ")
                                   : QStringLiteral("Failed to load form data: "),
                          e);
    }
    m_loading = false;
    notifyListeners();
}

void BillEntryController::loadProducts()
{
    m_loading = true;
    notifyListeners();
    try {
        m_products = DatabaseHelper::instance().getActiveProductRows();
        m_error.clear();
    } catch (const std::exception &e) {
        // Unlike load, a failure here empties the product list.
        m_products.clear();
        m_error = failure(QStringLiteral("Failed to load products: "), e);
    }
    m_loading = false;
    notifyListeners();
}

const ProductRow *BillEntryController::product(std::int64_t id) const
{
    const auto found =
        std::find_if(m_products.begin(), m_products.end(), [id](const ProductRow &p) { return p.id == id; });
    // The pointer points into m_products and stays valid only until the next load or loadProducts
    // replaces the vector.
    return found == m_products.end() ? nullptr : &*found;
}

double BillEntryController::stockOf(std::int64_t productId) const
{
    const auto found = m_stock.find(productId);
    return found == m_stock.end() ? 0.0 : found->second;
}

std::optional<double> BillEntryController::currentStock(std::int64_t productId)
{
    try {
        return DatabaseHelper::instance().getAvailableStockQuantity(productId);
    } catch (const std::exception &e) {
        // Sets the error without notifying; the caller sees the failure through the empty result.
        m_error = failure(QStringLiteral("Failed to read the stock: "), e);
        return std::nullopt;
    }
}

QString BillEntryController::suggestInvoiceNumber()
{
    const QString millis = QString::number(nowLocal().toMSecsSinceEpoch());
    // The first seven digits are dropped: a 13-digit count 1718000123456 gives "123456", so a sale
    // suggests "INV-123456" before stepping on.
    const QString candidate = prefix() + millis.mid(7);
    try {
        m_suggested = DatabaseHelper::instance().nextFreeInvoiceNumber(m_type, candidate);
    } catch (const std::exception &) {
        m_suggested = candidate; // saving will say what is wrong with the store
    }
    return m_suggested;
}

BillEntryController::SaveOutcome BillEntryController::save(BillHeader header,
                                                           const std::vector<BillLineDraft> &lines)
{
    const QString failed =
        isSale() ? QStringLiteral("Failed to save sale: ") : QStringLiteral("Failed to save purchase: ");
    SaveOutcome outcome;
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        // Three cases. An empty number is generated. The remembered suggestion is stepped on
        // again, since another bill may have taken it since. Any other typed number must be
        // unused, or the save is refused.
        QString number = header.invoiceNumber.trimmed();
        if (number.isEmpty()) {
            number =
                db.nextFreeInvoiceNumber(m_type, prefix() + QString::number(nowLocal().toMSecsSinceEpoch()));
        } else if (number == m_suggested) {
            number = db.nextFreeInvoiceNumber(m_type, number);
        } else if (db.invoiceNumberExists(m_type, number)) {
            outcome.status = SaveOutcome::Status::Refused;
            outcome.message =
                QStringLiteral(
                    "Invoice number \"%1\" is already used by another %2. Enter a different number.")
                    .arg(number, isSale() ? QStringLiteral("sale") : QStringLiteral("purchase"));
            return outcome;
        }
        // header is taken by value, so the final number and the creator can be written into it
        // without touching the caller's copy.
        header.invoiceNumber = number;
        header.createdBy = current_user::id();
        // The bill and its lines go through the sale or purchase conversion and transaction that
        // match m_type.
        if (isSale())
            db.saveSaleTransaction(saleOf(header, lines), saleLinesOf(lines));
        else
            db.savePurchaseTransaction(purchaseOf(header, lines), purchaseLinesOf(lines));
        outcome.status = SaveOutcome::Status::Saved;
        outcome.invoiceNumber = number;
    } catch (const std::exception &e) {
        outcome.status = SaveOutcome::Status::Failed;
        outcome.message = failure(failed, e);
    }
    return outcome;
}
