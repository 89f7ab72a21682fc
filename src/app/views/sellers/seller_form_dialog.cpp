/*
 * Runs the add/edit seller dialog, a two-page stack. The first page holds the party fields and a
 * searchable checklist of active products. The second page is a success view. m_selection is the
 * single record of which products are ticked. The checklist is rebuilt from it on every search,
 * Select All or Clear, so ticks on rows hidden by the search survive. The products and, for an
 * edit, the seller's existing links are read in loadProducts, one event-loop turn after
 * construction. save validates the fields and then picks one of three controller calls. It adds
 * the seller, updates it with the ticked links, or updates it alone when the links could not be
 * read. On success it switches to the success page.
 */
#include "views/sellers/seller_form_dialog.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/labeled_field.h"
#include "components/search_field.h"
#include "controllers/product_controller.h"
#include "controllers/seller_controller.h"
#include "format/money.h"
#include "views/shared/party_form_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each list item keeps its product id under this role, so the change handler can map a tick back
// to m_selection.
constexpr int kProductIdRole = Qt::UserRole + 1;

// Sets the "flat" dynamic property on a text button.
QPushButton *linkButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("flat", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// m_search starts null and is created in the body, because its callback calls showProducts, which
// reads the field's text.
SellerFormDialog::SellerFormDialog(QWidget *anchor, SellerController &controller,
                                   std::optional<VendorModel> seller)
    : OverlayDialog(anchor,
                    seller ? QStringLiteral("Edit Supplier / Farmer")
                           : QStringLiteral("Add New Supplier / Farmer"),
                    650, true)
    , m_controller(controller)
    , m_seller(std::move(seller))
    , m_pages(new QStackedWidget(card()))
    , m_error(new ErrorBanner())
    , m_fields(new PartyFormFields(PartyKind::Seller, m_seller ? PartyForm::of(*m_seller) : PartyForm{}))
    , m_count(new QLabel())
    , m_search(nullptr)
    , m_productPages(new QStackedWidget())
    , m_list(new QListWidget())
    , m_noProducts(new QLabel(QStringLiteral("No products available in product menu")))
{
    setObjectName(QStringLiteral("SellerFormDialog"));
    auto *form = new QWidget();
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_error);
    layout->addWidget(m_fields);
    layout->addSpacing(10);

    auto *heading = new QHBoxLayout();
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Products Supplied"));
    title->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: 700; color: %1; background: transparent;")
            .arg(AppTheme::text().name()));
    titles->addWidget(title);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                               .arg(AppTheme::mutedText().name()));
    titles->addWidget(m_count);
    heading->addLayout(titles, 1);
    QPushButton *all = linkButton(QStringLiteral("Select All"), QStringLiteral("selectAll"), form);
    QPushButton *none = linkButton(QStringLiteral("Clear"), QStringLiteral("clearSelection"), form);
    connect(all, &QPushButton::clicked, this, &SellerFormDialog::selectAll);
    connect(none, &QPushButton::clicked, this, &SellerFormDialog::clearSelection);
    heading->addWidget(all);
    heading->addWidget(none);
    layout->addLayout(heading);

    // The typed text is ignored here: showProducts reads m_search->text() itself and rebuilds the
    // list.
    m_search = new SearchField(
        QStringLiteral("Search products..."), [this](const QString &) { showProducts(); }, form);
    m_search->setMinimumWidth(0);
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_search);

    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(24, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    m_noProducts->setObjectName(QStringLiteral("noProducts"));
    m_noProducts->setAlignment(Qt::AlignCenter);
    m_noProducts->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::mutedText().name()));
    m_list->setObjectName(QStringLiteral("productList"));
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(
        QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 10px; padding: 4px; }"
                       "QListWidget::item { padding: 6px 4px; border-bottom: 1px solid %2; }")
            .arg(AppTheme::border().name(), AppTheme::surfaceTint().name()));
    // Records a user tick in m_selection and bolds the item. Signals are blocked during setFont
    // because changing an item's font emits itemChanged again, which would re-enter this handler.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const bool ticked = item->checkState() == Qt::Checked;
        m_selection.setTicked(item->data(kProductIdRole).toLongLong(), ticked);
        QFont f = item->font();
        f.setBold(ticked);
        m_list->blockSignals(true);
        item->setFont(f);
        m_list->blockSignals(false);
        updateCount();
    });
    // Page indices are fixed: 0 for loading, 1 for no products, 2 for the list. loadProducts and
    // showProducts switch by these numbers.
    m_productPages->addWidget(loading);
    m_productPages->addWidget(m_noProducts);
    m_productPages->addWidget(m_list);
    m_productPages->setFixedHeight(180);
    layout->addWidget(m_productPages);
    m_pages->addWidget(form);

    auto *saved =
        new SavedView(QStringLiteral("Success"), m_seller ? QStringLiteral("Supplier updated successfully")
                                                          : QStringLiteral("Supplier added successfully"));
    // The success page starts with Ignored sizing, so while hidden it does not size the stack.
    // save swaps the policies when it shows it.
    saved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(saved, &SavedView::done, this, &OverlayDialog::accept);
    m_pages->addWidget(saved);
    body()->addWidget(m_pages);

    m_cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    connect(m_cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    m_save = addButton(m_seller ? QStringLiteral("Update Supplier") : QStringLiteral("Save Supplier"),
                       QStringLiteral("save"), true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Shows "0 selected" until the products arrive.
    updateCount();
    // The products load once the dialog is on screen.
    QTimer::singleShot(0, this, &SellerFormDialog::loadProducts);
}

// Reads the products synchronously while the spinner page is up. Links are looked up only for a
// seller that has an id.
void SellerFormDialog::loadProducts()
{
    m_productPages->setCurrentIndex(0);
    ProductController products;
    m_products = products.getActiveProducts();
    if (m_seller && m_seller->id) {
        const auto ids = m_controller.getVendorProductIds(*m_seller->id);
        m_linksKnown = ids.has_value();
        // When the lookup fails, the selection starts empty and m_linksKnown becomes false. save
        // then leaves the stored links untouched.
        m_selection = ProductSelection(ids.value_or(std::vector<std::int64_t>{}));
        if (!m_linksKnown)
            m_error->setMessage(
                QStringLiteral("The products this supplier supplies could not be read; saving "
                               "keeps them as they are."));
    }
    showProducts();
    updateCount();
}

// Rebuilds every item from m_products, filtered by the search text. Signals stay blocked so that
// setting check states does not run the change handler. When the search hides every product the
// list page is still shown, just empty. Page 1 appears only when no products were loaded at all.
void SellerFormDialog::showProducts()
{
    m_list->blockSignals(true);
    m_list->clear();
    const QString search = m_search->text();
    for (const ProductRow &p : m_products) {
        if (!ProductSelection::matches(p, search))
            continue;
        auto *item = new QListWidgetItem(
            p.name + QStringLiteral("\nSKU: ") + p.sku + QStringLiteral(" | Unit: ") + p.unit +
                QStringLiteral(" | Price: \u20B9") + formatFixed(p.defaultSellingPrice, 2),
            m_list);
        item->setData(kProductIdRole, QVariant::fromValue<qlonglong>(p.id));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool ticked = m_selection.contains(p.id);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        QFont f = item->font();
        f.setBold(ticked);
        item->setFont(f);
    }
    m_list->blockSignals(false);
    m_productPages->setCurrentIndex(m_products.empty() ? 1 : 2);
}

// Passes the full loaded product list, not only the rows the current search shows.
void SellerFormDialog::selectAll()
{
    m_selection.selectAll(m_products);
    showProducts();
    updateCount();
}

void SellerFormDialog::clearSelection()
{
    m_selection.clear();
    showProducts();
    updateCount();
}

void SellerFormDialog::updateCount()
{
    m_count->setText(selectedText());
}

QString SellerFormDialog::selectedText() const
{
    return QStringLiteral("Select products added from product menu (%1 selected)").arg(m_selection.count());
}

// Returns false without saving when the success page is already up or the fields fail their check.
// The save button is disabled only for the duration of the synchronous controller call.
bool SellerFormDialog::save()
{
    if (isSavedShown() || !m_fields->check())
        return false;
    m_save->setEnabled(false);
    const VendorModel record = sellerFromForm(m_fields->form(), m_seller);
    bool saved = false;
    if (!m_seller)
        saved = m_controller.addSeller(record, m_selection.ids());
    else if (m_linksKnown)
        saved = m_controller.updateSeller(record, m_selection.ids());
    else
        saved = m_controller.updateSeller(record);
    m_save->setEnabled(true);
    if (!saved) {
        // Uses a generic message when the controller reports no error text.
        m_error->setMessage(m_controller.error().isEmpty()
                                ? QStringLiteral("The supplier could not be saved.")
                                : m_controller.error());
        return false;
    }
    m_error->setMessage({});
    m_pages->setCurrentIndex(1);
    // The size policies are swapped so that the stack takes its size from the success page. The
    // buttons are hidden before place() is called.
    m_pages->widget(0)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pages->widget(1)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_cancel->hide();
    m_save->hide();
    place();
    return true;
}

QString SellerFormDialog::errorText() const
{
    return m_error->message();
}

bool SellerFormDialog::isSavedShown() const
{
    // Index 1 of m_pages is the success view added in the constructor.
    return m_pages->currentIndex() == 1;
}
