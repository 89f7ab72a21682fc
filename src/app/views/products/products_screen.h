#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"
#include "models/product_model.h"
#include "models/product_row.h"

#include <QString>

class DataTableWrapper;
class ProductController;
class SearchField;
class StatCard;

// One product as the catalogue lists it, with its search keys in lower case.
struct ProductListRow
{
    ProductRow product;
    QString lowerName;
    QString lowerSku;
};

// The products catalogue: tiles, a search over names and SKUs, the table with View, Edit and Delete, and
// the product dialog. Loads when first shown and after every save or deletion.
class ProductsScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductsScreen)

public:
    explicit ProductsScreen(QWidget *parent = nullptr);
    ~ProductsScreen() override;

    ProductController &controller() const { return *m_controller; }
    VectorTableModel<ProductListRow> &model() const { return *m_model; }
    DataTableWrapper *table() const { return m_table; }
    SearchField *searchField() const { return m_search; }
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }

    // The actions of a row, as its buttons run them.
    void openDialog(std::optional<ProductModel> product = std::nullopt);
    void confirmDelete(const ProductRow &product);
    void viewDetails(std::int64_t productId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void applySearch(const QString &text);

    ProductController *m_controller;
    VectorTableModel<ProductListRow> *m_model;
    DataTableWrapper *m_table;
    SearchField *m_search;
    std::vector<StatCard *> m_tiles;
    QString m_query;
    bool m_loaded = false;
};
