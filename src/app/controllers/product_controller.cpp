/*
 * Each product operation goes through the DatabaseHelper singleton and keeps its result in the
 * controller's members, or a failure message in m_error. Most operations hold a LoadingScope over
 * m_depth for their whole run; findProduct does not. Loads read everything into locals first and
 * assign members only once every read has succeeded, so a throw keeps the previous state. Adding,
 * updating and deleting reload the list through loadProducts after a successful change; that
 * reload opens its own scope inside the caller's.
 */
#include "controllers/product_controller.h"

#include "controllers/loading_scope.h"
#include "database/database_helper.h"

#include <algorithm>

namespace {

// Appends the exception's what() text to the fixed prefix, reading both as UTF-8.
QString failure(const char *prefix, const std::exception &e)
{
    return QString::fromUtf8(prefix) + QString::fromUtf8(e.what());
}

// An empty name gives two bare quotes, so a product whose row could not be read shows as Product
// "".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

ProductController::ProductController(QObject *parent)
    : ChangeNotifier(parent)
{}

void ProductController::loadProducts()
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        std::vector<ProductRow> products = db.getActiveProductRows();
        const std::int64_t lowStock = db.getLowStockCount();
        const double valuation = db.getDashboardStockValue();
        // Members change only after all three reads have succeeded, so a throw from the stock
        // value keeps the old rows and counts.
        m_products = std::move(products);
        m_lowStockCount = lowStock;
        m_stockValuation = valuation;
        m_error.clear();
    } catch (const std::exception &e) {
        m_error = failure("Failed to load products: ", e);
    }
}

std::vector<ProductRow> ProductController::getActiveProducts()
{
    LoadingScope loading(*this, m_depth);
    try {
        // This path neither fills m_products nor clears m_error on success.
        return DatabaseHelper::instance().getActiveProductRows();
    } catch (const std::exception &e) {
        m_error = failure("Failed to load active products: ", e);
        return {};
    }
}

int ProductController::activeProducts() const
{
    // Counts only over the rows kept by the last successful loadProducts.
    return static_cast<int>(
        std::count_if(m_products.begin(), m_products.end(), [](const ProductRow &p) { return p.isActive; }));
}

bool ProductController::checkNameFree(const ProductModel &product, std::optional<std::int64_t> exceptId)
{
    // Any result from the lookup means a conflicting active product exists; with no exceptId every
    // row takes part in the test. m_error is set only on a conflict and is never cleared here.
    if (!DatabaseHelper::instance().findActiveProductByName(product.name, exceptId))
        return true;
    m_error = QStringLiteral("Product already exists.");
    return false;
}

bool ProductController::addProduct(const ProductModel &product)
{
    LoadingScope loading(*this, m_depth);
    try {
        // The name test runs inside the try, so a store failure during the lookup is reported as
        // "Failed to add product: ...".
        if (!checkNameFree(product, std::nullopt))
            return false;
        DatabaseHelper::instance().createProduct(product);
    } catch (const std::exception &e) {
        m_error = failure("Failed to add product: ", e);
        return false;
    }
    // The reload sits outside the try, so a failed reload sets m_error and the add still returns
    // true.
    loadProducts();
    return true;
}

bool ProductController::updateProduct(const ProductModel &product)
{
    LoadingScope loading(*this, m_depth);
    try {
        // Passing the product's own id keeps an unchanged name from clashing with itself.
        if (!checkNameFree(product, product.id))
            return false;
        // Zero affected rows means no stored product has this id.
        if (DatabaseHelper::instance().updateProduct(product) == 0) {
            m_error = QStringLiteral("Failed to update product: no such product");
            return false;
        }
    } catch (const std::exception &e) {
        m_error = failure("Failed to update product: ", e);
        return false;
    }
    loadProducts();
    return true;
}

ProductController::DeleteResult ProductController::deleteProduct(std::int64_t id)
{
    LoadingScope loading(*this, m_depth);
    DeleteResult result;
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        // The name is read before removal because after a deletion the row no longer exists.
        const std::optional<ProductModel> product = db.getProductById(id);
        const QString name = product ? product->name : QString();
        // result starts as Failed and is overwritten only by the two success cases; NotFound
        // returns early and skips the reload.
        switch (db.removeProduct(id)) {
        case DatabaseHelper::ProductRemoval::Deleted:
            result = {DeleteResult::Outcome::Deleted,
                      QStringLiteral("Product ") + quoted(name) + QStringLiteral(" deleted successfully")};
            break;
        case DatabaseHelper::ProductRemoval::Deactivated:
            result = {DeleteResult::Outcome::Deactivated,
                      QStringLiteral("Product ") + quoted(name) +
                          QStringLiteral(" is kept as inactive because bills refer to it")};
            break;
        case DatabaseHelper::ProductRemoval::NotFound:
            m_error = QStringLiteral("Failed to delete product: no such product");
            return {DeleteResult::Outcome::Failed, m_error};
        }
    } catch (const std::exception &e) {
        m_error = failure("Failed to delete product: ", e);
        return {DeleteResult::Outcome::Failed, m_error};
    }
    // The list is reloaded after both a deletion and a deactivation, so it reflects whichever one
    // happened.
    loadProducts();
    return result;
}

void ProductController::getProduct(std::int64_t id)
{
    LoadingScope loading(*this, m_depth);
    try {
        // A missing product gives an empty selection and still clears the error.
        m_selectedProduct = DatabaseHelper::instance().getProductById(id);
        m_error.clear();
    } catch (const std::exception &e) {
        // The selection is dropped so a failed lookup never leaves the previous product shown.
        m_selectedProduct.reset();
        m_error = failure("Failed to get product: ", e);
    }
}

std::optional<ProductModel> ProductController::findProduct(std::int64_t id)
{
    try {
        return DatabaseHelper::instance().getProductById(id);
    } catch (const std::exception &e) {
        m_error = failure("Failed to get product: ", e);
        return std::nullopt;
    }
}

void ProductController::setListing(std::vector<ProductPartyRow> &target, std::vector<ProductPartyRow> rows)
{
    // Both listings write the same totals, so the last one loaded wins. For example, rows with
    // quantities 2.5 and 4 and transactions 1 and 3 give 6.5 and 4.
    m_listedQuantity = 0.0;
    m_listedTransactions = 0;
    for (const ProductPartyRow &row : rows) {
        m_listedQuantity += row.totalQuantity;
        m_listedTransactions += row.transactions;
    }
    target = std::move(rows);
}

void ProductController::loadProductSuppliers(std::int64_t productId, const QString &from,
                                             const QString &search, const QString &to)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        const double stock = db.getAvailableStockQuantity(productId);
        // The store takes the search before the dates, unlike this method's own parameter order.
        std::vector<ProductPartyRow> rows = db.getProductSuppliers(productId, search, from, to);
        m_availableStock = stock;
        setListing(m_productSuppliers, std::move(rows));
    } catch (const std::exception &e) {
        m_error = failure("Failed to load suppliers: ", e);
    }
}

void ProductController::loadProductBuyers(std::int64_t productId, const QString &from, const QString &search,
                                          const QString &to)
{
    LoadingScope loading(*this, m_depth);
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        const double stock = db.getAvailableStockQuantity(productId);
        std::vector<ProductPartyRow> rows = db.getProductBuyers(productId, search, from, to);
        m_availableStock = stock;
        setListing(m_productBuyers, std::move(rows));
    } catch (const std::exception &e) {
        m_error = failure("Failed to load buyers: ", e);
    }
}

void ProductController::loadSupplierProductHistory(std::int64_t productId, std::int64_t sellerId,
                                                   const QString &from, const QString &to)
{
    LoadingScope loading(*this, m_depth);
    try {
        // After a failure the previous history is kept alongside the new error.
        m_supplierHistory =
            DatabaseHelper::instance().getSupplierProductHistory(productId, sellerId, from, to);
    } catch (const std::exception &e) {
        m_error = failure("Failed to load supplier history: ", e);
    }
}

void ProductController::loadBuyerProductHistory(std::int64_t productId, std::int64_t buyerId,
                                                const QString &from, const QString &to)
{
    LoadingScope loading(*this, m_depth);
    try {
        m_buyerHistory = DatabaseHelper::instance().getBuyerProductHistory(productId, buyerId, from, to);
    } catch (const std::exception &e) {
        m_error = failure("Failed to load buyer history: ", e);
    }
}
