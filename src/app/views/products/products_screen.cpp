/*
 * Lists the product catalogue with four summary tiles, a search box and a table whose rows offer
 * View, Edit and Delete. ProductController owns the data: the first showEvent and the refresh
 * button ask it to load, and each of its changed signals runs redraw. redraw updates the tiles,
 * rebuilds the model rows with lower-cased search keys and reapplies the current search.
 * applySearch filters the model and chooses between the table and the empty state, unless the
 * controller is loading or has an error. Row actions open the product dialog, a delete
 * confirmation, or the details screen pushed on the navigation stack.
 */
#include "views/products/products_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/message_box.h"
#include "components/navigation_stack.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "components/toast.h"
#include "controllers/product_controller.h"
#include "format/money.h"
#include "format/number_text.h"
#include "views/products/product_details_screen.h"
#include "views/products/product_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace {

using Model = VectorTableModel<ProductListRow>;

QString rupees(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

std::vector<Model::Column> columns()
{
    // Cells here carry only text and an optional colour; the other two members stay empty.
    const auto text = [](QString t, QColor c = {}) { return TableCell{std::move(t), std::move(c), {}, {}}; };
    return {
        {{QStringLiteral("Product Name"), CellStyle::Strong, 230, true},
         [=](const ProductListRow &r) { return text(r.product.name); },
         [](const ProductListRow &a, const ProductListRow &b) { return a.lowerName < b.lowerName; }},
        {{QStringLiteral("SKU"), CellStyle::Tag, 150},
         [=](const ProductListRow &r) {
             // An empty SKU shows as N/A, but its sort key stays empty, so such rows sort ahead of
             // every non-empty SKU.
             return text(r.product.sku.isEmpty() ? QStringLiteral("N/A") : r.product.sku);
         },
         [](const ProductListRow &a, const ProductListRow &b) { return a.lowerSku < b.lowerSku; }},
        {{QStringLiteral("Unit"), CellStyle::Plain, 70},
         [=](const ProductListRow &r) { return text(r.product.unit); }},
        {{QStringLiteral("Selling Price"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [=](const ProductListRow &r) { return text(rupees(r.product.defaultSellingPrice)); },
         [](const ProductListRow &a, const ProductListRow &b) {
             return a.product.defaultSellingPrice < b.product.defaultSellingPrice;
         }},
        {{QStringLiteral("Min Stock Level"), CellStyle::Plain, 130, false, Qt::AlignRight},
         [=](const ProductListRow &r) { return text(plainNumberText(r.product.minimumStockLevel)); },
         [](const ProductListRow &a, const ProductListRow &b) {
             return a.product.minimumStockLevel < b.product.minimumStockLevel;
         }},
        {{QStringLiteral("Status"), CellStyle::Pill, 110},
         [=](const ProductListRow &r) {
             return r.product.isActive ? text(QStringLiteral("ACTIVE"), AppTheme::success())
                                       : text(QStringLiteral("INACTIVE"), AppTheme::errorStrong());
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 190},
         [](const ProductListRow &) {
             // The Actions cell has no text; its three labels are the exact strings the
             // actionTriggered handler compares, and only Delete gets a colour.
             return TableCell{{},
                              {},
                              {QStringLiteral("View"), QStringLiteral("Edit"), QStringLiteral("Delete")},
                              {QColor(), QColor(), AppTheme::errorStrong()}};
         }},
    };
}

} // namespace

ProductsScreen::ProductsScreen(QWidget *parent)
    : ListPage(QStringLiteral("Products & Inventory Catalog"), {}, parent)
    , m_controller(new ProductController(this))
    , m_model(new Model(columns()))
    , m_table(new DataTableWrapper(m_model))
    , m_search(nullptr)
{
    setObjectName(QStringLiteral("ProductsScreen"));
    PageHeader::Options header;
    header.actionLabel = QStringLiteral("Add Product");
    header.actionIcon = QStringLiteral("add_box");
    // The header button opens the dialog with no product, while Edit passes the product it found.
    header.onAction = [this] { openDialog(); };
    setPageHeader(new PageHeader(
        QStringLiteral("Products Catalog"),
        QStringLiteral("Manage catalog items, SKU codes, units, and standard selling prices"), header, this));

    // Tiles are appended in call order, and redraw addresses them by that index: 0 total, 1
    // active, 2 low stock, 3 valuation.
    const auto tile = [this](const QString &title, const QString &icon, QColor color, QColor tint) {
        StatCard *card = makeTile(title, QStringLiteral("0"), icon, color, tint);
        m_tiles.push_back(card);
        return card;
    };
    tile(QStringLiteral("Total Products"), QStringLiteral("inventory_2"), AppTheme::primary(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Active In Stock"), QStringLiteral("check_circle"), AppTheme::success(),
         AppTheme::successSoft());
    tile(QStringLiteral("Low Stock Alerts"), QStringLiteral("warning_amber"), AppTheme::warningText(),
         AppTheme::warningSoft());
    tile(QStringLiteral("Stock Valuation"), QStringLiteral("account_balance_wallet"), AppTheme::info(),
         AppTheme::primarySoft());
    setTiles(m_tiles);

    m_search = new SearchField(
        QStringLiteral("Search products by name or SKU..."),
        [this](const QString &text) { applySearch(text); }, this, 120);
    toolbar()->addWidget(m_search);
    toolbar()->addStretch(1);
    auto *refresh = addRefreshButton();
    // Refresh calls the controller's load directly; the change it signals then runs redraw.
    connect(refresh, &QToolButton::clicked, m_controller, &ProductController::loadProducts);

    setTable(m_table);
    setEmptyState(new EmptyStateCard(QStringLiteral("inventory_2"),
                                     QStringLiteral("No products matched your search"),
                                     QStringLiteral("Add a product, or change the search."), this));
    connect(m_table->table(), &ListTable::actionTriggered, this, [this](int row, const QString &action) {
        // The product is copied out of the model row before any action runs.
        const ProductRow product = m_model->rowAt(row).product;
        if (action == QLatin1String("View"))
            viewDetails(product.id);
        else if (action == QLatin1String("Edit"))
            openDialog(m_controller->findProduct(product.id));
        else
            confirmDelete(product);
    });
    connect(m_controller, &ChangeNotifier::changed, this, &ProductsScreen::redraw);
    // The body stays on the spinner until the controller's first changed signal runs redraw.
    showBody(Body::Loading);
}

ProductsScreen::~ProductsScreen() = default;

void ProductsScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    // Only the first show loads; later shows keep the current data until Refresh or a controller
    // change.
    if (m_loaded)
        return;
    m_loaded = true;
    m_controller->loadProducts();
}

void ProductsScreen::redraw()
{
    const ProductController &c = *m_controller;
    // Tiles are refreshed before the loading and error checks, so they show the controller's
    // figures even while the body shows a spinner or an error.
    m_tiles[0]->setValue(QString::number(c.products().size()));
    m_tiles[1]->setValue(QString::number(c.activeProducts()));
    m_tiles[2]->setValue(QString::number(c.lowStockCount()));
    m_tiles[3]->setValue(QStringLiteral("\u20B9") + formatIndianGrouped(c.stockValuation(), 2));
    if (c.isLoading()) {
        showBody(Body::Loading);
        return;
    }
    if (!c.error().isEmpty()) {
        showBody(Body::Error, c.error());
        return;
    }
    std::vector<ProductListRow> rows;
    rows.reserve(c.products().size());
    for (const ProductRow &p : c.products())
        rows.push_back({p, p.name.toLower(), p.sku.toLower()});
    m_model->setRows(std::move(rows));
    // Reapplying the typed search keeps the filter across reloads and is what chooses between
    // table and empty state.
    applySearch(m_search->text());
}

void ProductsScreen::applySearch(const QString &text)
{
    // The text as typed, blanks included, against names and SKUs in any case.
    m_query = text.toLower();
    // An empty query clears the filter so every row shows.
    if (m_query.isEmpty())
        m_model->setFilter({});
    else
        m_model->setFilter([query = m_query](const ProductListRow &r) {
            return r.lowerName.contains(query) || r.lowerSku.contains(query);
        });
    // While the controller is loading or has an error, the filter is still set, but the body that
    // redraw chose is left in place.
    if (m_controller->isLoading() || !m_controller->error().isEmpty())
        return;
    // rowCount reflects the filter, so a search with no match shows the empty state.
    showBody(m_model->rowCount() > 0 ? Body::Table : Body::Empty);
}

void ProductsScreen::openDialog(std::optional<ProductModel> product)
{
    auto *dialog = new AddProductDialog(this, *m_controller, std::move(product));
    dialog->open();
}

void ProductsScreen::confirmDelete(const ProductRow &product)
{
    // The QPointer lets the reply callback detect that the screen was destroyed while the box was
    // open; the product is captured by value so it outlives this call.
    QPointer<ProductsScreen> self(this);
    MessageBox::show(
        this, QStringLiteral("Delete Product"),
        QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be reversed.")
            .arg(product.name),
        {{QStringLiteral("Cancel"), QStringLiteral("Delete")}, true, [self, product](const QString &choice) {
             // Cancel, or any reply other than Delete, does nothing.
             if (!self || choice != QLatin1String("Delete"))
                 return;
             const ProductController::DeleteResult result = self->m_controller->deleteProduct(product.id);
             using Outcome = ProductController::DeleteResult::Outcome;
             if (result.outcome == Outcome::Deleted)
                 Toast::show(self, QStringLiteral("Product \"%1\" deleted successfully").arg(product.name));
             else if (result.outcome == Outcome::Deactivated)
                 Toast::show(self, result.message, Toast::Kind::Info, 5000);
             else
                 Toast::show(self,
                             result.message.isEmpty() ? QStringLiteral("Failed to delete product")
                                                      : result.message,
                             Toast::Kind::Error);
         }});
}

void ProductsScreen::viewDetails(std::int64_t productId)
{
    // Without a navigation stack above this screen, View does nothing.
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->pushScreen(new ProductDetailsScreen(productId));
}
