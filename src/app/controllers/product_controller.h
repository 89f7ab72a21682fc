#pragma once

#include "core/change_notifier.h"
#include "models/product_history_row.h"
#include "models/product_model.h"
#include "models/product_party_row.h"
#include "models/product_row.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The state of the products list and of a product's details screen. Every operation notifies when it
// starts and when it ends; isLoading() holds while one runs. A failure leaves its message in error().
class ProductController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductController)

public:
    // What deleteProduct did.
    struct DeleteResult
    {
        enum class Outcome
        {
            Deleted,     // the product and its seller links are gone
            Deactivated, // bills refer to it: kept, inactive
            Failed,      // nothing changed; message is the error text
        };
        Outcome outcome = Outcome::Failed;
        QString message; // to show as is

        bool succeeded() const { return outcome != Outcome::Failed; }
    };

    explicit ProductController(QObject *parent = nullptr);

    // Active products in row order, the low-stock count and the stock valuation; clears the error.
    void loadProducts();
    // The active products, or an empty list (and the error text) when they cannot be read.
    std::vector<ProductRow> getActiveProducts();
    // Refuses a name already used by an active product ("Product already exists."), blanks around it and
    // the case of ASCII letters ignored; then saves and reloads the list.
    bool addProduct(const ProductModel &product);
    // As addProduct, the product's own row left out of the name test; fails for a product not stored.
    bool updateProduct(const ProductModel &product);
    // Deletes a product no bill line, batch or movement refers to, else keeps it as inactive; reloads.
    DeleteResult deleteProduct(std::int64_t id);
    // Selected product (none when there is no such product); clears the error.
    void getProduct(std::int64_t id);
    // The stored product, for the product dialog; nothing when there is none or it cannot be read (then
    // with the error text). A lookup: it does not notify.
    std::optional<ProductModel> findProduct(std::int64_t id);

    // The details screen's listings and history. Dates are the store's date-time texts, empty for none;
    // `to` takes in every date-time that starts with it, so "yyyy-MM-dd" or "yyyy-MM-ddT23:59:59" ends
    // with that whole day. The search matches names and phones containing it (ASCII letters in any case;
    // "%", "_" and "\" as themselves). Each listing also reloads the available stock and sets the listed
    // quantity and transactions.
    void loadProductSuppliers(std::int64_t productId, const QString &from = {}, const QString &search = {},
                              const QString &to = {});
    void loadProductBuyers(std::int64_t productId, const QString &from = {}, const QString &search = {},
                           const QString &to = {});
    void loadSupplierProductHistory(std::int64_t productId, std::int64_t sellerId, const QString &from = {},
                                    const QString &to = {});
    void loadBuyerProductHistory(std::int64_t productId, std::int64_t buyerId, const QString &from = {},
                                 const QString &to = {});

    bool isLoading() const { return m_depth > 0; }
    // The last failure's message; cleared by the next successful loadProducts or getProduct.
    const QString &error() const { return m_error; }

    // The list's rows; findProduct gives the record the product dialog edits.
    const std::vector<ProductRow> &products() const { return m_products; }
    // Products in the list whose active flag is set.
    int activeProducts() const;
    std::int64_t lowStockCount() const { return m_lowStockCount; }
    double stockValuation() const { return m_stockValuation; }
    const std::optional<ProductModel> &selectedProduct() const { return m_selectedProduct; }

    // Sellers linked to the product or who supplied it in the period, in id order; a seller who did not
    // supply it has 0 and no date.
    const std::vector<ProductPartyRow> &productSuppliers() const { return m_productSuppliers; }
    // Buyers of the product in the period, in id order.
    const std::vector<ProductPartyRow> &productBuyers() const { return m_productBuyers; }
    // Newest bill first.
    const std::vector<ProductHistoryRow> &supplierHistory() const { return m_supplierHistory; }
    const std::vector<ProductHistoryRow> &buyerHistory() const { return m_buyerHistory; }
    // Sums over the rows of the last buyers or sellers listing loaded.
    double listedQuantity() const { return m_listedQuantity; }
    std::int64_t listedTransactions() const { return m_listedTransactions; }
    double availableStock() const { return m_availableStock; }

private:
    void setListing(std::vector<ProductPartyRow> &target, std::vector<ProductPartyRow> rows);
    bool checkNameFree(const ProductModel &product, std::optional<std::int64_t> exceptId);

    int m_depth = 0;
    QString m_error;
    std::vector<ProductRow> m_products;
    std::int64_t m_lowStockCount = 0;
    double m_stockValuation = 0.0;
    std::optional<ProductModel> m_selectedProduct;
    std::vector<ProductPartyRow> m_productSuppliers;
    std::vector<ProductPartyRow> m_productBuyers;
    std::vector<ProductHistoryRow> m_supplierHistory;
    std::vector<ProductHistoryRow> m_buyerHistory;
    double m_listedQuantity = 0.0;
    std::int64_t m_listedTransactions = 0;
    double m_availableStock = 0.0;
};
