/*
 * Presents the stock valuation list: three summary tiles above a table of StockRow values supplied
 * by StockController. Column definitions map each row to display cells. The screen asks the
 * controller to load every time it is shown, and redraws whenever the controller reports a change,
 * choosing between loading, error, empty and table bodies. The tile order set in the constructor
 * is the index order that redraw() and tile() rely on.
 */
#include "views/stock/stock_screen.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/empty_state_card.h"
#include "components/page_header.h"
#include "components/stat_card.h"
#include "controllers/stock_controller.h"
#include "format/money.h"
#include "format/number_text.h"

namespace {

using Model = VectorTableModel<StockRow>;

// Rupee sign plus two decimals via formatFixed. The value tile uses formatIndianGrouped instead.
QString rupees(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

// A default QColor is invalid, which here means no colour was given for the cell.
TableCell text(QString t, QColor c = {})
{
    return TableCell{std::move(t), std::move(c), {}, {}};
}

// Each entry pairs a header spec (title, cell style, width, a flag set only on the first column,
// optional alignment) with a function from a row to its cell. All numeric columns are right
// aligned.
std::vector<Model::Column> columns()
{
    return {
        {{QStringLiteral("Product Item"), CellStyle::Strong, 230, true},
         [](const StockRow &r) { return text(r.productName); }},
        {{QStringLiteral("Unit"), CellStyle::Muted, 80},
         [](const StockRow &r) { return text(r.unit.toUpper()); }},
        {{QStringLiteral("Available Quantity"), CellStyle::Plain, 160, false, Qt::AlignRight},
         [](const StockRow &r) {
             // The quantity goes through StockController::shownQuantity before formatting, then
             // gets the upper-cased unit appended. For example, "12" with unit "kg" shows "12 KG".
             return text(plainNumberText(StockController::shownQuantity(r.currentQuantity)) +
                         QLatin1Char(' ') + r.unit.toUpper());
         }},
        {{QStringLiteral("Selling Rate"), CellStyle::Plain, 130, false, Qt::AlignRight},
         [](const StockRow &r) { return text(rupees(r.sellingRate)); }},
        {{QStringLiteral("Total Valuation"), CellStyle::Strong, 150, false, Qt::AlignRight},
         [](const StockRow &r) { return text(rupees(r.stockValue)); }},
        {{QStringLiteral("Stock Status"), CellStyle::Pill, 140},
         [](const StockRow &r) {
             // Low breaks out to the shared return below, so every Level yields a cell and the
             // lambda never ends without returning.
             switch (StockController::levelOf(r)) {
             case StockController::Level::Out:
                 return text(QStringLiteral("OUT OF STOCK"), AppTheme::errorStrong());
             case StockController::Level::In:
                 return text(QStringLiteral("IN STOCK"), AppTheme::success());
             case StockController::Level::Low:
                 break;
             }
             return text(QStringLiteral("LOW STOCK"), AppTheme::warningText());
         }},
    };
}

} // namespace

// m_model must exist before m_table is built from it. The member declaration order (controller,
// model, table) guarantees this.
StockScreen::StockScreen(QWidget *parent)
    : ListPage(QStringLiteral("Stock & Warehouse Valuation"), {}, parent)
    , m_controller(new StockController(this))
    , m_model(new Model(columns()))
    , m_table(new DataTableWrapper(m_model))
{
    setObjectName(QStringLiteral("StockScreen"));
    setPageHeader(new PageHeader(QStringLiteral("Stock Valuation & Levels"),
                                 QStringLiteral("Real-time inventory levels, FIFO asset valuation, and stock "
                                                "warning alerts"),
                                 {}, this));
    // Tiles start at "0" and are pushed in order, so index 0 is the product count, 1 the units and
    // 2 the value.
    const auto tile = [this](const QString &title, const QString &icon, QColor color, QColor tint) {
        m_tiles.push_back(makeTile(title, QStringLiteral("0"), icon, color, tint));
    };
    tile(QStringLiteral("Total Stocked Products"), QStringLiteral("inventory_2"), AppTheme::primary(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Total In-Hand Units"), QStringLiteral("stacked_bar_chart"), AppTheme::success(),
         AppTheme::successSoft());
    tile(QStringLiteral("Warehouse Stock Value"), QStringLiteral("account_balance_wallet"), AppTheme::info(),
         AppTheme::primarySoft());
    setTiles(m_tiles);
    setTable(m_table);
    setEmptyState(
        new EmptyStateCard(QStringLiteral("warehouse"), QStringLiteral("No stock records available"),
                           QStringLiteral("Products and their purchased batches appear here."), this));
    // Every redraw is driven by the controller, including its loading state. Starting in Loading
    // covers the time before the first load answers.
    connect(m_controller, &ChangeNotifier::changed, this, &StockScreen::redraw);
    showBody(Body::Loading);
}

StockScreen::~StockScreen() = default;

// Reloads every time the screen becomes visible, so the figures pick up changes made elsewhere
// since the last visit.
void StockScreen::showEvent(QShowEvent *event)
{
    ListPage::showEvent(event);
    m_controller->loadStocks();
}

// Tiles are updated before the error test, so they show the controller's totals even under an
// error body. An error replaces the table only when there are no rows. For example, 3 rows plus an
// error message still show the table, and the message is not displayed.
void StockScreen::redraw()
{
    const StockController &c = *m_controller;
    if (c.isLoading()) {
        showBody(Body::Loading);
        return;
    }
    m_tiles[0]->setValue(QString::number(c.stockRows().size()));
    m_tiles[1]->setValue(formatIndianGrouped(c.totalQuantity(), 1));
    m_tiles[2]->setValue(QStringLiteral("\u20B9") + formatIndianGrouped(c.stockValue(), 2));
    if (!c.error().isEmpty() && c.stockRows().empty()) {
        showBody(Body::Error, c.error());
        return;
    }
    m_model->setRows(c.stockRows());
    showBody(c.stockRows().empty() ? Body::Empty : Body::Table);
}
