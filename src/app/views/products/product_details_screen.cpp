/*
 * Shows one product above a listing of the parties that bought or supplied it, switching between
 * loading, failed and content pages. The first show calls load, which asks the controller for the
 * product and then, if no error was raised, for the buyer or supplier rows. Every change
 * notification from the controller runs redraw, which reads the controller's state to pick the
 * page and fill the name, badge, tiles and table. The Buyers/Sellers combo, the search field and
 * the date chip each store their value in a member and call loadListing, which sends the view,
 * search text and date range to the controller. Nothing is fetched before the first show, because
 * loadListing returns while m_loaded is false.
 */
#include "views/products/product_details_screen.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/data_table_wrapper.h"
#include "components/material_icon.h"
#include "components/navigation_stack.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/product_controller.h"
#include "format/date_text.h"
#include "format/money.h"
#include "views/products/product_history_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Model = VectorTableModel<ProductPartyRow>;

// The order matches the order in which pages are added to m_pages in the constructor (loading
// widget, failed widget, scroll area), so these enumerators serve directly as stack indices.
enum Page
{
    Loading,
    Failed,
    Content
};

// The appended transparent background stops the label from painting over the screen's background.
// The style passed in must end with a semicolon so the two declarations stay apart.
QLabel *label(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style + QStringLiteral(" background: transparent;"));
    return l;
}

} // namespace

ProductDetailsScreen::ProductDetailsScreen(std::int64_t productId, QWidget *parent)
    : QWidget(parent)
    , m_productId(productId)
    , m_controller(new ProductController(this))
    , m_pages(new QStackedWidget(this))
    , m_listing(new QStackedWidget())
{
    // The object-name selector keeps the background rule on this widget instead of cascading to
    // every child. WA_StyledBackground is needed for a plain QWidget to paint a style-sheet
    // background at all.
    setObjectName(QStringLiteral("ProductDetailsScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ProductDetailsScreen { background: %1; }")
                      .arg(AppTheme::background().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(QStringLiteral("Product Details"), {}, this));
    // The stretch factor of 1 gives the page stack all the height left below the header.
    outer->addWidget(m_pages, 1);

    // Loading
    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(36, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    // Failed
    auto *failed = new QWidget();
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->addStretch(1);
    auto *icon = new QLabel(failed);
    icon->setPixmap(material_icon::pixmap(QStringLiteral("error_outline"), AppTheme::errorStrong(), 44));
    failedLayout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *failedText = label(
        QStringLiteral("Unable to load product details."),
        QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(AppTheme::text().name()), failed);
    failedText->setObjectName(QStringLiteral("failedText"));
    failedLayout->addWidget(failedText, 0, Qt::AlignHCenter);
    auto *retry = new QPushButton(QStringLiteral("Retry"), failed);
    retry->setObjectName(QStringLiteral("retry"));
    // Retry runs the whole load again: first the product, then the listing. redraw leaves the
    // Failed page only once the controller's error is empty.
    connect(retry, &QPushButton::clicked, this, &ProductDetailsScreen::load);
    failedLayout->addSpacing(12);
    failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch(2);
    m_pages->addWidget(failed);

    // Content
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Together with the resizable widget, this makes the content follow the viewport's width, so
    // only vertical scrolling remains.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#detailsScroll, QWidget#detailsContent { background: %1; }")
            .arg(AppTheme::background().name()));
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("detailsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 24);
    column->setSpacing(16);

    auto *back = new QPushButton(QStringLiteral("Back to Products"), content);
    back->setObjectName(QStringLiteral("backToProducts"));
    back->setProperty("flat", true);
    back->setIcon(material_icon::icon(QStringLiteral("arrow_back"), AppTheme::primary(), 18));
    back->setCursor(Qt::PointingHandCursor);
    // Back pops this screen off the enclosing navigation stack. See close.
    connect(back, &QPushButton::clicked, this, &ProductDetailsScreen::close);
    column->addWidget(back, 0, Qt::AlignLeft);

    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    m_name = label(
        {}, QStringLiteral("font-size: 26px; font-weight: 700; color: %1;").arg(AppTheme::text().name()),
        content);
    m_name->setObjectName(QStringLiteral("productName"));
    m_badge = new QLabel(content);
    m_badge->setObjectName(QStringLiteral("activeBadge"));
    titleRow->addWidget(m_name);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    m_subtitle =
        label({}, QStringLiteral("font-size: 13px; color: %1;").arg(AppTheme::mutedText().name()), content);
    m_subtitle->setObjectName(QStringLiteral("productSubtitle"));
    column->addWidget(m_subtitle);

    auto *tiles = new QGridLayout();
    tiles->setSpacing(16);
    const QStringList icons = {QStringLiteral("storefront"), QStringLiteral("inventory"),
                               QStringLiteral("receipt_long"), QStringLiteral("warehouse")};
    // The four tiles start with no title and the value "0". setView sets their titles and redraw
    // sets their values, both by index: 0 is the party count, 1 the quantity, 2 the transactions
    // and 3 the stock. The icons list must keep that order.
    for (int i = 0; i < 4; ++i) {
        StatCard::Options options;
        options.icon = icons[i];
        auto *tile = new StatCard(QString(), QStringLiteral("0"), options, content);
        m_tiles.push_back(tile);
        tiles->addWidget(tile, 0, i);
    }
    column->addLayout(tiles);

    column->addWidget(
        label(QStringLiteral("Buyers & Sellers"),
              QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(AppTheme::text().name()),
              content));
    auto *toolbar = new QHBoxLayout();
    toolbar->setSpacing(12);
    m_search = new SearchField(
        QStringLiteral("Search Buyer..."),
        [this](const QString &text) {
            // The search text is stored lowercased, and that lowercased text is what loadListing
            // passes to the controller on each change.
            m_search_text = text.toLower();
            loadListing();
        },
        content, 150);
    toolbar->addWidget(m_search);
    toolbar->addWidget(label(QStringLiteral("Type: "),
                             QStringLiteral("font-size: 13px; color: %1;").arg(AppTheme::mutedText().name()),
                             content));
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("viewType"));
    m_type->addItems({QStringLiteral("Buyers"), QStringLiteral("Sellers")});
    m_type->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this](int index) { setView(index == 0 ? View::Buyers : View::Sellers); });
    toolbar->addWidget(m_type);
    m_dateChip = new QPushButton(QStringLiteral("Filter Dates \u25BC"), content);
    m_dateChip->setObjectName(QStringLiteral("dateChip"));
    m_dateChip->setProperty("secondary", true);
    m_dateChip->setCursor(Qt::PointingHandCursor);
    connect(m_dateChip, &QPushButton::clicked, this, [this] {
        std::optional<DatePickerDialog::Range> current;
        // setDates always sets m_from and m_to together, so an empty m_from means no range is
        // applied. The picker is then opened with nothing preselected.
        if (!m_from.isEmpty())
            current = DatePickerDialog::Range{*date_text::dayOf(m_from), *date_text::dayOf(m_to)};
        DatePickerDialog::pickRange(
            this, current,
            [this, hadDates = current.has_value()](std::optional<DatePickerDialog::Range> range) {
                // Cancelling while dates are set clears them; cancelling without dates does nothing.
                if (range || hadDates)
                    setDates(range);
            },
            QDate(2100, 1, 1));
    });
    toolbar->addWidget(m_dateChip);
    toolbar->addStretch(1);
    column->addLayout(toolbar);

    const auto text = [](QString t) { return TableCell{std::move(t), {}, {}, {}}; };
    // The quantity and rate columns are declared here without a cell function and get one further
    // down, because their text needs the product's unit from the controller.
    std::vector<Model::Column> columns = {
        {{QStringLiteral("Buyer"), CellStyle::Avatar, 200, true},
         [=](const ProductPartyRow &r) { return text(r.name); },
         [](const ProductPartyRow &a, const ProductPartyRow &b) {
             // Comparing lowercased copies makes the name order case-insensitive.
             return a.name.toLower() < b.name.toLower();
         }},
        {{QStringLiteral("Phone"), CellStyle::Plain, 140},
         [=](const ProductPartyRow &r) { return text(r.phone.isEmpty() ? QStringLiteral("N/A") : r.phone); }},
        {{QStringLiteral("Total Quantity"), CellStyle::Plain, 150, false, Qt::AlignRight},
         {},
         [](const ProductPartyRow &a, const ProductPartyRow &b) {
             return a.totalQuantity < b.totalQuantity;
         }},
        {{QStringLiteral("Average Rate"), CellStyle::Plain, 140, false, Qt::AlignRight},
         {},
         [](const ProductPartyRow &a, const ProductPartyRow &b) { return a.averageRate < b.averageRate; }},
        {{QStringLiteral("Last Purchased"), CellStyle::Plain, 140},
         [=](const ProductPartyRow &r) {
             // A cell shows a dashed date only when lastDate is present and dayOf can get a day
             // from it. Otherwise it shows an em dash.
             const auto day = r.lastDate ? date_text::dayOf(*r.lastDate) : std::nullopt;
             return text(day ? date_text::dashed(*day) : QStringLiteral("\u2014"));
         },
         [](const ProductPartyRow &a, const ProductPartyRow &b) { return a.lastDate < b.lastDate; }},
        {{QStringLiteral("Transactions"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [=](const ProductPartyRow &r) { return text(QString::number(r.transactions)); },
         [](const ProductPartyRow &a, const ProductPartyRow &b) { return a.transactions < b.transactions; }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 150},
         [](const ProductPartyRow &) {
             // The cell carries only the "View History" action. The actionTriggered handler
             // ignores which action fired and opens the history for the row.
             return TableCell{{}, {}, {QStringLiteral("View History")}, {}};
         }},
    };
    // The unit comes from the product, known once it has loaded.
    columns[2].cell = [this](const ProductPartyRow &r) {
        // Until the product has loaded, the unit is empty. A quantity of 12.5 then shows
        // formatFixed's two-place text with a trailing space; once the unit "kg" is known, the
        // same text ends in " kg".
        const QString unit =
            m_controller->selectedProduct() ? m_controller->selectedProduct()->unit : QString();
        return TableCell{formatFixed(r.totalQuantity, 2) + QLatin1Char(' ') + unit, {}, {}, {}};
    };
    columns[3].cell = [this](const ProductPartyRow &r) {
        const QString unit =
            m_controller->selectedProduct() ? m_controller->selectedProduct()->unit : QString();
        // For a rate of 40 and the unit "kg", this gives the rupee sign, formatFixed's two-place
        // text for 40, then "/kg".
        return TableCell{
            QStringLiteral("\u20B9") + formatFixed(r.averageRate, 2) + QLatin1Char('/') + unit, {}, {}, {}};
    };
    m_model = new Model(std::move(columns));
    m_table = new DataTableWrapper(m_model);
    m_table->setMinimumHeight(320);
    // The action's name is dropped; openHistory reads the party from the model at that row.
    connect(m_table->table(), &ListTable::actionTriggered, this,
            [this](int row, const QString &) { openHistory(row); });

    auto *listingLoading = new QWidget();
    auto *listingLoadingLayout = new QVBoxLayout(listingLoading);
    listingLoadingLayout->addWidget(new BusySpinner(28, AppTheme::primary(), listingLoading), 0,
                                    Qt::AlignCenter);
    m_noRows =
        label({}, QStringLiteral("font-size: 14px; color: %1;").arg(AppTheme::mutedText().name()), nullptr);
    m_noRows->setObjectName(QStringLiteral("noRows"));
    m_noRows->setAlignment(Qt::AlignCenter);
    m_noRows->setMinimumHeight(120);
    // The m_listing page order is 0 for the spinner, 1 for the no-rows message and 2 for the
    // table. redraw relies on these indices.
    m_listing->addWidget(listingLoading);
    m_listing->addWidget(m_noRows);
    m_listing->addWidget(m_table);
    column->addWidget(m_listing, 1);
    scroll->setWidget(content);
    m_pages->addWidget(scroll);

    // Every change the controller reports, whether for the product or the listing, redraws the
    // whole screen.
    connect(m_controller, &ChangeNotifier::changed, this, &ProductDetailsScreen::redraw);
    // m_view already defaults to Buyers, so this call only sets the headings, placeholder and tile
    // titles. It returns before loadListing, which would return early anyway because nothing has
    // loaded yet.
    setView(View::Buyers);
}

void ProductDetailsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads. Later shows keep the current data. m_loaded is set before load so
    // that loadListing's guard lets the listing request through.
    if (m_loaded)
        return;
    m_loaded = true;
    load();
}

void ProductDetailsScreen::load()
{
    m_controller->getProduct(m_productId);
    // The listing is requested only if the product request left the controller's error empty.
    if (m_controller->error().isEmpty())
        loadListing();
}

void ProductDetailsScreen::loadListing()
{
    // Until the first show, changes to the view, search or dates only update members. The first
    // load then uses them.
    if (!m_loaded)
        return;
    if (m_view == View::Buyers)
        m_controller->loadProductBuyers(m_productId, m_from, m_search_text, m_to);
    else
        m_controller->loadProductSuppliers(m_productId, m_from, m_search_text, m_to);
}

void ProductDetailsScreen::setView(View view)
{
    // This must be worked out before m_view is overwritten.
    const bool changed = view != m_view;
    m_view = view;
    // Blocking the combo's signals keeps currentIndexChanged from calling setView again.
    m_type->blockSignals(true);
    m_type->setCurrentIndex(view == View::Buyers ? 0 : 1);
    m_type->blockSignals(false);
    const bool buyers = view == View::Buyers;
    m_search->setPlaceholderText(buyers ? QStringLiteral("Search Buyer...")
                                        : QStringLiteral("Search Seller..."));
    // Only the party column (0) and the last-date column (4) change their wording between the two
    // views.
    m_model->setHeading(0, buyers ? QStringLiteral("Buyer") : QStringLiteral("Seller"));
    m_model->setHeading(4, buyers ? QStringLiteral("Last Purchased") : QStringLiteral("Last Supplied"));
    const QStringList titles =
        buyers ? QStringList{QStringLiteral("Total Buyers"), QStringLiteral("Total Quantity Sold"),
                             QStringLiteral("Total Transactions"), QStringLiteral("Current Stock")}
               : QStringList{QStringLiteral("Total Suppliers"), QStringLiteral("Total Quantity Received"),
                             QStringLiteral("Total Transactions"), QStringLiteral("Current Stock")};
    for (int i = 0; i < 4; ++i)
        m_tiles[static_cast<std::size_t>(i)]->setTitle(titles[i]);
    // Picking the view that is already shown refreshes the labels but keeps the search text and
    // does no reload.
    if (!changed)
        return;
    // A new view starts without a search.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_search_text.clear();
    loadListing();
}

void ProductDetailsScreen::setDates(std::optional<DatePickerDialog::Range> range)
{
    // No range gives empty strings, which clears the filter. Otherwise m_from takes the
    // start-of-day text of the first day and m_to the end-of-day text of the last day.
    m_from = range ? date_text::startOfDay(range->from) : QString();
    m_to = range ? date_text::endOfDay(range->to) : QString();
    m_dateChip->setText(range ? QStringLiteral("Dates Applied \u2716")
                              : QStringLiteral("Filter Dates \u25BC"));
    loadListing();
}

void ProductDetailsScreen::redraw()
{
    const ProductController &c = *m_controller;
    // An error always wins. With no product yet, the spinner shows while the controller is
    // loading; otherwise the Failed page shows.
    if (!c.error().isEmpty()) {
        m_pages->setCurrentIndex(Failed);
        return;
    }
    if (!c.selectedProduct()) {
        m_pages->setCurrentIndex(c.isLoading() ? Loading : Failed);
        return;
    }
    m_pages->setCurrentIndex(Content);
    const ProductModel &p = *c.selectedProduct();
    m_name->setText(p.name);
    m_badge->setText(p.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"));
    const QColor badge = p.isActive ? AppTheme::success() : AppTheme::errorStrong();
    const QColor tint = p.isActive ? AppTheme::successSoft() : AppTheme::errorSoft();
    m_badge->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: %1; background: %2;"
                                          " border-radius: 10px; padding: 3px 10px;")
                               .arg(badge.name(), tint.name()));
    m_subtitle->setText(QStringLiteral("SKU: ") + p.sku + QStringLiteral(" \u2022 Unit: ") + p.unit);

    const bool buyers = m_view == View::Buyers;
    // The tiles follow the current view. Tile 0 counts the rows of whichever list is shown, while
    // the other three come from the controller's totals.
    const auto &rows = buyers ? c.productBuyers() : c.productSuppliers();
    m_tiles[0]->setValue(QString::number(rows.size()));
    m_tiles[1]->setValue(formatFixed(c.listedQuantity(), 2) + QLatin1Char(' ') + p.unit);
    m_tiles[2]->setValue(QString::number(c.listedTransactions()));
    m_tiles[3]->setValue(formatFixed(c.availableStock(), 2) + QLatin1Char(' ') + p.unit);
    // While loading, the listing shows its spinner and the model keeps its old rows. The tiles
    // above have already been refreshed.
    if (c.isLoading()) {
        m_listing->setCurrentIndex(0);
        return;
    }
    m_model->setRows(rows);
    m_noRows->setText(buyers ? QStringLiteral("No buyers found for this product.")
                             : QStringLiteral("No sellers found for this product."));
    // An empty list shows the message page (1); otherwise the table page (2).
    m_listing->setCurrentIndex(rows.empty() ? 1 : 2);
}

void ProductDetailsScreen::openHistory(int row)
{
    // Without a loaded product there is no name to pass, so nothing opens.
    if (!m_controller->selectedProduct())
        return;
    // The party is copied out of the model before the dialog is built.
    const ProductPartyRow party = m_model->rowAt(row);
    auto *dialog = new ProductHistoryDialog(
        this, *m_controller,
        m_view == View::Buyers ? ProductHistoryDialog::Party::Buyer : ProductHistoryDialog::Party::Seller,
        party.partyId, party.name, m_productId, m_controller->selectedProduct()->name, m_from, m_to);
    dialog->open();
}

void ProductDetailsScreen::close()
{
    // If there is no enclosing navigation stack, Back does nothing.
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->popScreen();
}
