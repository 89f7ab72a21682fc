#pragma once

#include "components/overlay_dialog.h"
#include "controllers/product_selection.h"
#include "models/product_row.h"
#include "models/vendor_model.h"

#include <optional>
#include <vector>

class ErrorBanner;
class PartyFormFields;
class QLabel;
class QListWidget;
class QStackedWidget;
class SearchField;
class SellerController;

// Adds or edits a seller and the products it supplies. The products are the active ones; for an edit
// the seller's links are ticked. When those links cannot be read, saving leaves them as they are rather
// than replacing them with what is ticked.
class SellerFormDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SellerFormDialog)

public:
    SellerFormDialog(QWidget *anchor, SellerController &controller,
                     std::optional<VendorModel> seller = std::nullopt);

    bool save();
    PartyFormFields *fields() const { return m_fields; }
    QString errorText() const;
    bool isSavedShown() const;
    const ProductSelection &selection() const { return m_selection; }
    QListWidget *productList() const { return m_list; }
    SearchField *productSearch() const { return m_search; }
    QString selectedText() const;
    void selectAll();
    void clearSelection();
    // Whether the seller's links were read (an edit whose lookup failed keeps them untouched).
    bool linksKnown() const { return m_linksKnown; }

private:
    void loadProducts();
    void showProducts();
    void updateCount();

    SellerController &m_controller;
    std::optional<VendorModel> m_seller;
    QStackedWidget *m_pages;
    ErrorBanner *m_error;
    PartyFormFields *m_fields;
    QLabel *m_count;
    SearchField *m_search;
    QStackedWidget *m_productPages;
    QListWidget *m_list;
    QLabel *m_noProducts;
    QPushButton *m_cancel;
    QPushButton *m_save;
    std::vector<ProductRow> m_products;
    ProductSelection m_selection;
    bool m_linksKnown = true;
};
