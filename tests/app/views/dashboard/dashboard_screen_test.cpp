/*
 * Drives the dashboard screen over a ledger fixture whose clock is pinned at kNow, then checks
 * what its tiles, panels, header and navigation show, and separately checks the profit gauge's
 * percent text and painting. Each screen test fills the store through the fixture's database and
 * opens the screen with open(). open() waits in settle() until the entrance and the count-ups have
 * stopped. The test then reads widgets by object name through the small text helpers. Figures are
 * checked against sums worked from the bills fillStore() records. Layout is checked by resizing
 * one screen and comparing child geometries. The gauge tests paint into an image and probe single
 * pixels.
 */
#include "components/app_theme.h"
#include "components/stat_card.h"
#include "controllers/dashboard_controller.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"
#include "views/dashboard/allocation_bar.h"
#include "views/dashboard/allocation_panel.h"
#include "views/dashboard/area_chart.h"
#include "views/dashboard/balance_panel.h"
#include "views/dashboard/count_up_currency.h"
#include "views/dashboard/dashboard_card.h"
#include "views/dashboard/dashboard_chip.h"
#include "views/dashboard/dashboard_header.h"
#include "views/dashboard/dashboard_screen.h"
#include "views/dashboard/insight_dots.h"
#include "views/dashboard/profit_panel.h"
#include "views/dashboard/pulse_panel.h"
#include "views/dashboard/recent_transactions_panel.h"
#include "views/dashboard/semi_circle_gauge.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

namespace {

// Wednesday 18 March 2026, mid-afternoon: "This Month" is 1 to 18 March, "Last Month" February.
const QDateTime kNow(QDate(2026, 3, 18), QTime(15, 0));

// Reads one part of a stat tile: "value" goes to the tile's own value() text, and any other part
// to the child label of that object name. A missing label yields "(none)", so an absent part fails
// as a text mismatch instead of a null dereference.
QString tileText(const StatCard *tile, const char *part)
{
    if (QString(QLatin1String(part)) == QLatin1String("value"))
        return tile->value();
    const auto *label = tile->findChild<QLabel *>(QLatin1String(part));
    return label ? label->text() : QStringLiteral("(none)");
}

// Same "(none)" fallback as tileText, for any named label under a widget.
QString labelText(const QWidget *root, const char *name)
{
    const auto *label = root->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(none)");
}

// Same fallback, for a DashboardChip looked up by object name.
QString chipText(const QWidget *root, const char *name)
{
    const auto *chip = root->findChild<DashboardChip *>(QLatin1String(name));
    return chip ? chip->text() : QStringLiteral("(none)");
}

// Whether a tile's trend chip is drawn as good news (green) or bad (red); nothing without a chip.
std::optional<bool> trendIsGood(const StatCard *tile)
{
    // The colour is told from the chip's style sheet, which must contain the name of the theme's
    // soft success or soft error colour. A chip styled with neither also gives nullopt, so nullopt
    // alone does not prove the chip is absent.
    const auto *chip = tile->findChild<QWidget *>(QStringLiteral("trend"));
    if (!chip)
        return std::nullopt;
    if (chip->styleSheet().contains(AppTheme::successSoft().name()))
        return true;
    if (chip->styleSheet().contains(AppTheme::errorSoft().name()))
        return false;
    return std::nullopt;
}

// Fixture for the screen tests: the ledger database from LedgerTest plus a clock fixed at kNow, so
// each period name maps to a fixed date range.
class DashboardScreenTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Installed after the base SetUp so it is in place before any screen is built; every
        // period figure checked below depends on it.
        setClockForTesting([] { return ClockReading{kNow}; });
    }

    // Shows the screen at `size` and waits until its entrance and count-ups have finished.
    std::unique_ptr<DashboardScreen> open(DashboardScreen::Navigate navigate = {}, QSize size = {1280, 800})
    {
        auto screen = std::make_unique<DashboardScreen>(std::move(navigate));
        screen->resize(size);
        screen->show();
        settle(*screen);
        return screen;
    }

    // Polls for up to 5 seconds until the entrance has played to progress 1 and both the profit
    // gauge and the balance total have stopped running. Because settle returns void, a timeout's
    // ASSERT only returns from settle, and the caller goes on with the failure recorded.
    static void settle(const DashboardScreen &screen)
    {
        const bool settled = QTest::qWaitFor(
            [&] {
                return screen.entrancePlayed() && screen.entranceProgress() >= 1 &&
                       !screen.profitPanel()->gauge()->isRunning() &&
                       !screen.balancePanel()->total()->isRunning();
            },
            5000);
        ASSERT_TRUE(settled);
    }

    // Last month: a sale of 1,200 on a purchase of 600. This month: 1,000 of sales on 750 of cost from a
    // purchase of 1,500, and a large purchase of another product on the 2nd.
    void fillStore()
    {
        const std::int64_t vendor = addVendor(QStringLiteral("Ravi Farms"));
        const std::int64_t customer = addCustomer(QStringLiteral("Meena Stores"));
        const std::int64_t rice = addProduct(QStringLiteral("Rice"));
        const std::int64_t dal = addProduct(QStringLiteral("Dal"));
        const std::int64_t oil = addProduct(QStringLiteral("Oil"), QStringLiteral("ltr"));

        // Each bill is saved with a single line, passed both inside the bill and as its line list.
        const auto buy = [&](const char *invoice, const char *date, std::int64_t product, double quantity,
                             double rate) {
            const auto line = purchaseLine(product, quantity, rate);
            db().savePurchaseTransaction(
                purchase(vendor, QLatin1String(invoice), QLatin1String(date), {line}), {line});
        };
        const auto sell = [&](const char *invoice, const char *date, std::int64_t product, double quantity,
                              double rate) {
            const auto line = saleLine(product, quantity, rate);
            db().saveSaleTransaction(sale(customer, QLatin1String(invoice), QLatin1String(date), {line}),
                                     {line});
        };
        buy("PUR-1", "2026-02-20T09:00:00", rice, 120, 5);
        sell("INV-1", "2026-02-21T10:00:00", rice, 120, 10);
        // 1,000 at 1,234.5 is 12,34,500, which with the dal bill makes March purchases 12,36,000;
        // amounts appear in Indian digit grouping.
        buy("PUR-2", "2026-03-02T09:00:00", oil, 1000, 1234.5);
        // The dal purchase at 09:00 and the sale at 11:00 fall on the clock's day, before its
        // 15:00, and their times fix their order in the recent list.
        buy("PUR-3", "2026-03-18T09:00:00", dal, 200, 7.5);
        sell("INV-2", "2026-03-18T11:00:00", dal, 100, 10);
    }
};

TEST_F(DashboardScreenTest, AnEmptyStoreShowsZerosAndTheEmptyStates)
{
    const auto screen = open();

    // Four tiles in a fixed order: balance, sales, purchases and stock valuation, as the titles in
    // the next test confirm.
    ASSERT_EQ(screen->tiles().size(), 4);
    for (const StatCard *tile : screen->tiles())
        EXPECT_EQ(tile->value(), QStringLiteral("\u20B90"));
    EXPECT_EQ(tileText(screen->tiles()[0], "subtitle"), QStringLiteral("Cash Surplus"));
    EXPECT_EQ(tileText(screen->tiles()[1], "trendText"), QStringLiteral("Active"));
    EXPECT_EQ(tileText(screen->tiles()[3], "subtitle"), QStringLiteral("0 items at low stock"));
    // With nothing recorded, the first three trend chips count as good news, and the stock tile
    // has no green or red chip.
    for (int tile : {0, 1, 2})
        EXPECT_EQ(trendIsGood(screen->tiles()[tile]), true) << tile;
    EXPECT_EQ(trendIsGood(screen->tiles()[3]), std::nullopt);

    EXPECT_EQ(screen->profitPanel()->gauge()->percentText(), QStringLiteral("0%"));

    // With every amount zero, the allocation bar still draws three equal segments, each wider than
    // 10 pixels, instead of collapsing.
    const QList<QRectF> segments = screen->allocationPanel()->bar()->segmentRects();
    ASSERT_EQ(segments.size(), 3);
    EXPECT_GT(segments[0].width(), 10);
    EXPECT_NEAR(segments[0].width(), segments[1].width(), 0.01);
    EXPECT_NEAR(segments[1].width(), segments[2].width(), 0.01);

    EXPECT_FALSE(screen->balancePanel()->showsChart());
    const QLabel *noChart = screen->balancePanel()->findChild<QLabel *>(QStringLiteral("noChart"));
    ASSERT_NE(noChart, nullptr);
    EXPECT_TRUE(noChart->isVisible());
    EXPECT_EQ(noChart->text(), QStringLiteral("No chart records available"));

    EXPECT_EQ(labelText(screen->recentPanel(), "emptyText"),
              QStringLiteral("No transaction history available."));
    EXPECT_TRUE(screen->recentPanel()->findChildren<QWidget *>(QStringLiteral("transactionRow")).isEmpty());

    EXPECT_EQ(screen->pulsePanel()->shownLine(),
              QStringLiteral(
                  "System is ready. Record purchases and sales to generate live transaction analytics."));
}

TEST_F(DashboardScreenTest, TilesAndPanelsShowThePeriodsFigures)
{
    fillStore();
    const auto screen = open();
    const QList<StatCard *> &tiles = screen->tiles();
    ASSERT_EQ(tiles.size(), 4);

    // Worked from fillStore: the balance is 1,000 - 12,36,000 = -12,35,000. Sales of 1,000 against
    // February's 1,200 are -16.7%, shown as -17%. Purchases of 12,36,000 against 600 rise by
    // 12,35,400, which is 2,059 times the base, shown as +205900%. The balance tile's change text
    // is the same -17% as sales.
    const struct
    {
        int tile;
        const char *part;
        QString text;
    } cases[] = {
        // Sales 1,000 against purchases 12,36,000.
        {0, "title", QStringLiteral("Balance Overview")},
        {0, "value", QStringLiteral("-\u20B912,35,000")},
        {0, "subtitle", QStringLiteral("Procurement Deficit")},
        {0, "trendText", QStringLiteral("-17% vs last period")},
        {1, "title", QStringLiteral("Sales (This Month)")},
        {1, "value", QStringLiteral("\u20B91,000")},
        {1, "trendText", QStringLiteral("-17% vs last period")},
        {2, "title", QStringLiteral("Purchases (This Month)")},
        {2, "value", QStringLiteral("\u20B912,36,000")},
        {2, "trendText", QStringLiteral("+205900% vs last period")},
        {3, "title", QStringLiteral("Stock Valuation")},
        // 100 of dal at 7.5 and 1,000 of oil at 1,234.5; the rice is sold out.
        {3, "value", QStringLiteral("\u20B912,35,250")},
        {3, "subtitle", QStringLiteral("1 items at low stock")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tileText(tiles[c.tile], c.part), c.text) << c.tile << " " << c.part;

    // A deficit, falling sales and rising purchases are all bad news.
    for (int tile : {0, 1, 2})
        EXPECT_TRUE(trendIsGood(tiles[tile]) == false) << tile;

    // Profit 250 on sales 1,000.
    EXPECT_EQ(screen->profitPanel()->gauge()->percentText(), QStringLiteral("25%"));
    EXPECT_EQ(screen->profitPanel()->total()->text(), QStringLiteral("\u20B9250"));
    // February's profit was 1,200 - 600 = 600; 250 against 600 is -58.3%, shown as -58%.
    EXPECT_EQ(chipText(screen->profitPanel(), "profitChange"), QStringLiteral("-58% vs last period"));

    BalancePanel *balance = screen->balancePanel();
    EXPECT_EQ(balance->total()->text(), QStringLiteral("\u20B91,000"));
    // March has only one sale, so the count of 2 includes February's invoice as well.
    EXPECT_EQ(chipText(balance, "invoiceCount"), QStringLiteral("2 sales invoices"));
    // The two cycle periods are the two March days with any activity, the 2nd and the 18th, which
    // are also the chart's labels. Sales on the 2nd were 0.
    EXPECT_EQ(chipText(balance, "periodCount"), QStringLiteral("2 cycle periods"));
    ASSERT_TRUE(balance->showsChart());
    EXPECT_EQ(balance->chart()->values(), (QList<double>{0, 1000}));
    EXPECT_EQ(balance->chart()->labelAt(0), QStringLiteral("2"));
    EXPECT_EQ(balance->chart()->labelAt(1), QStringLiteral("18"));
    // Past the last point, the label is an empty string.
    EXPECT_EQ(balance->chart()->labelAt(2), QString());

    AllocationPanel *allocation = screen->allocationPanel();
    EXPECT_EQ(allocation->total()->text(), QStringLiteral("\u20B912,36,000"));
    EXPECT_EQ(labelText(allocation, "purchasesAmount"), QStringLiteral("\u20B912,36,000"));
    EXPECT_EQ(labelText(allocation, "stockAmount"), QStringLiteral("\u20B912,35,250"));
    EXPECT_EQ(labelText(allocation, "salesAmount"), QStringLiteral("\u20B91,000"));
    // Shares 49 : 49 : 1 (truncated; the last is clamped up to 1).
    const QList<QRectF> segments = allocation->bar()->segmentRects();
    // Out of 24,72,250 in all, purchases at 49.99% and stock at 49.96% truncate to 49, and sales
    // at 0.04% truncate to 0 and are then clamped to 1. So each of the first two segments is 49
    // times the width of the sales segment.
    EXPECT_NEAR(segments[0].width() / segments[2].width(), 49.0, 0.01);
    EXPECT_NEAR(segments[1].width() / segments[2].width(), 49.0, 0.01);

    const QList<QWidget *> rows =
        screen->recentPanel()->findChildren<QWidget *>(QStringLiteral("transactionRow"));
    // Five rows, which is every bill in the store, newest first: the 11:00 sale leads the 09:00
    // purchase of the same day, and the oil bill on the 2nd is third.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(labelText(rows[0], "kind"), QStringLiteral("Customer Receipt"));
    EXPECT_EQ(labelText(rows[0], "tag"), QStringLiteral("INV-2"));
    EXPECT_EQ(labelText(rows[0], "date"), QStringLiteral("18 Mar 2026"));
    // Sales carry a + and purchases a -.
    EXPECT_EQ(labelText(rows[0], "amount"), QStringLiteral("+\u20B91,000"));
    EXPECT_EQ(labelText(rows[1], "kind"), QStringLiteral("Supplier Invoice"));
    EXPECT_EQ(labelText(rows[1], "amount"), QStringLiteral("-\u20B91,500"));
    EXPECT_EQ(labelText(rows[2], "amount"), QStringLiteral("-\u20B912,34,500"));
    EXPECT_EQ(labelText(rows[2], "date"), QStringLiteral("02 Mar 2026"));

    PulsePanel *pulse = screen->pulsePanel();
    // The panel holds the controller's insight lines as they are, in the same order.
    EXPECT_EQ(pulse->lines(), screen->controller().insights());
    EXPECT_EQ(pulse->shownLine(), QStringLiteral("Sales volume is 17% lower than previous period."));
    EXPECT_EQ(chipText(pulse, "lowStockChip"), QStringLiteral("1 low stock"));
    EXPECT_EQ(chipText(pulse, "salesChangeChip"), QStringLiteral("-17% vs last period"));
}

TEST_F(DashboardScreenTest, TheBalanceToggleSwitchesToPurchases)
{
    fillStore();
    const auto screen = open();
    BalancePanel *balance = screen->balancePanel();
    // One click on the purchases side switches all of the panel's figures: the change text, the
    // invoice count, the chart values and the records button's tooltip.
    QTest::mouseClick(balance->findChild<QPushButton *>(QStringLiteral("purchasesSide")), Qt::LeftButton);

    EXPECT_EQ(balance->side(), BalancePanel::Side::purchases);
    EXPECT_EQ(balance->findChild<QToolButton *>(QStringLiteral("openRecords"))->toolTip(),
              QStringLiteral("View Purchases Records"));
    EXPECT_EQ(chipText(balance, "balanceChange"), QStringLiteral("+205900% vs last period"));
    EXPECT_EQ(chipText(balance, "invoiceCount"), QStringLiteral("3 purchases invoices"));
    // Purchases by day, on the 2nd and on the 18th: 12,34,500 and 1,500.
    EXPECT_EQ(balance->chart()->values(), (QList<double>{1234500, 1500}));
    // The other figures are checked straight after the click, but the total is read only once it
    // has stopped running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !balance->total()->isRunning(); }, 3000));
    EXPECT_EQ(balance->total()->text(), QStringLiteral("\u20B912,36,000"));
}

TEST_F(DashboardScreenTest, ThePeriodDropDownReloadsForTheChosenPeriod)
{
    fillStore();
    const auto screen = open();
    QComboBox *box = screen->header()->periodBox();
    EXPECT_EQ(box->currentText(), QStringLiteral("This Month"));

    // The drop-down lists "Today", "This Week", "This Month", "Last Month": one step down.
    box->setFocus();
    // With focus on the box, Key_Down moves the current index without opening the popup. The
    // checks that follow run straight after, so the reload for Last Month must happen within the
    // key event.
    QTest::keyClick(box, Qt::Key_Down);

    EXPECT_EQ(screen->controller().period(), QStringLiteral("Last Month"));
    EXPECT_EQ(box->currentText(), QStringLiteral("Last Month"));
    EXPECT_EQ(tileText(screen->tiles()[1], "title"), QStringLiteral("Sales (Last Month)"));
    EXPECT_EQ(screen->tiles()[1]->value(), QStringLiteral("\u20B91,200"));
    EXPECT_EQ(tileText(screen->tiles()[2], "title"), QStringLiteral("Purchases (Last Month)"));
    EXPECT_EQ(screen->tiles()[2]->value(), QStringLiteral("\u20B9600"));
    // January had nothing to compare with.
    EXPECT_EQ(tileText(screen->tiles()[1], "trendText"), QStringLiteral("Active"));
    // The gauge is read after settling again: February's profit of 600 on sales of 1,200 is 50%.
    settle(*screen);
    EXPECT_EQ(screen->profitPanel()->gauge()->percentText(), QStringLiteral("50%"));
}

TEST_F(DashboardScreenTest, ThePeriodListDropsDownInsideTheWindow)
{
    const auto screen = open();
    screen->move(0, 0);
    QComboBox *box = screen->header()->periodBox();
    for (int index : {0, 2, 3}) {
        SCOPED_TRACE(index);
        box->setCurrentIndex(index);
        box->showPopup();
        // The list view lives in its own popup window, and that window's global geometry is
        // compared. It gets one pixel of slack against the box's bottom edge and must not rise
        // above the screen's top.
        const QWidget *popup = box->view()->window();
        ASSERT_TRUE(popup->isVisible());
        // Below the drop-down whichever entry is chosen, never over the header or the window's top edge.
        EXPECT_GE(popup->geometry().top(), box->mapToGlobal(QPoint(0, box->height())).y() - 1);
        EXPECT_GE(popup->geometry().top(), screen->mapToGlobal(QPoint(0, 0)).y());
        box->hidePopup();
    }
}

TEST_F(DashboardScreenTest, AnInsightLineWrapsInFullAtAnyPanelWidth)
{
    // The shell's 1280 and 1024 pixel windows less the sidebar, and a narrow body.
    for (const QSize size : {QSize(1032, 800), QSize(776, 700), QSize(500, 700)}) {
        SCOPED_TRACE(size.width());
        // A fresh, empty store for each size, so the line shown is the system-ready message.
        const auto screen = open({}, size);
        const QString text = screen->pulsePanel()->shownLine();
        auto *line = screen->pulsePanel()->findChild<QWidget *>(QStringLiteral("insightLine"));
        ASSERT_NE(line, nullptr);
        // The height the shown text needs when word-wrapped at the line's actual width; the 10000
        // height just leaves the box unbounded.
        const int needed = QFontMetrics(line->font())
                               .boundingRect(QRect(0, 0, line->width(), 10000), Qt::TextWordWrap, text)
                               .height();
        EXPECT_GE(line->height(), needed) << line->width();
        // The text is compared only when the line is a QLabel, so the height check still holds for
        // another widget type.
        if (const auto *label = qobject_cast<const QLabel *>(line)) {
            EXPECT_EQ(label->text(), text);
        }
        // The chips below keep clear of it.
        const QWidget *chip = screen->pulsePanel()->findChild<QWidget *>(QStringLiteral("lowStockChip"));
        // The chip must start at or below the line's top plus the wrapped height, not merely below
        // the line's own geometry.
        EXPECT_GE(chip->mapTo(screen->pulsePanel(), QPoint(0, 0)).y(),
                  line->mapTo(screen->pulsePanel(), QPoint(0, 0)).y() + needed);
    }
}

TEST_F(DashboardScreenTest, TheInsightDotsSelectTheLineShown)
{
    fillStore();
    const auto screen = open();
    PulsePanel *pulse = screen->pulsePanel();
    auto *dots = pulse->findChild<InsightDots *>();
    const QStringList lines = screen->controller().insights();
    // fillStore yields exactly three insight lines, with one dot each.
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(dots->count(), 3);

    for (int index : {2, 0, 1}) {
        // Clicks land on each dot's centre in a shuffled order, so the selection must follow the
        // dot hit rather than step through the lines.
        QTest::mouseClick(dots, Qt::LeftButton, {}, dots->dotRect(index).center().toPoint());
        EXPECT_EQ(pulse->shownLine(), lines[index]);
        EXPECT_EQ(dots->selected(), index);
        QTest::qWait(300);
    }
    // A reload keeps the selection.
    screen->refresh();
    // The last dot clicked was index 1, and the reload keeps that line.
    EXPECT_EQ(pulse->shownLine(), lines[1]);
}

TEST_F(DashboardScreenTest, ButtonsNavigateByRouteName)
{
    QStringList routes;
    // The callback records every route asked for, so each click can be checked for exactly the
    // routes it produced.
    const auto screen = open([&](const QString &route) { routes << route; });

    // Clears the record, clicks the widget's centre and returns the routes joined by commas, so
    // two routes from one click would show. A missing widget returns "(no name)" and fails the
    // comparison.
    const auto click = [&](const char *name) {
        auto *widget = screen->findChild<QWidget *>(QLatin1String(name));
        if (!widget)
            return QStringLiteral("(no %1)").arg(QLatin1String(name));
        routes.clear();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return routes.join(QLatin1Char(','));
    };
    // salesChangeChip expects an empty string, which holds when the click produces no route or a
    // single empty one.
    const struct
    {
        const char *name;
        const char *route;
    } cases[] = {
        {"askKorvane", "/ai_copilot"},     {"askAi", "/ai_copilot"},    {"lowStockChip", "/ai_inventory"},
        {"overdueChip", "/buyers"},        {"salesChangeChip", ""},     {"viewRisks", "/ai_risks"},
        {"openRecords", "/sales"},         {"openReports", "/reports"}, {"allSales", "/sales"},
        {"viewAllTransactions", "/sales"}, {"viewReports", "/reports"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(click(c.name), QLatin1String(c.route)) << c.name;

    // After the balance panel switches to purchases, the same records button leads to the
    // purchases list.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("purchasesSide")), Qt::LeftButton);
    EXPECT_EQ(click("openRecords"), QStringLiteral("/purchases"));

    // The narrow header's icon button leads to the copilot too.
    screen->resize(600, 700);
    // At 600 pixels wide, the header has swapped its full ask button for the icon button.
    ASSERT_TRUE(screen->header()->askIconButton()->isVisible());
    EXPECT_EQ(click("askKorvaneIcon"), QStringLiteral("/ai_copilot"));
}

TEST_F(DashboardScreenTest, WithoutANavigationCallbackButtonsDoNothing)
{
    const auto screen = open();
    // With an empty Navigate callback, these clicks must go through without crashing; the screen
    // staying visible is all there is to check.
    for (const char *name : {"askKorvane", "askAi", "viewRisks", "openReports", "allSales"}) {
        auto *widget = screen->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(DashboardScreenTest, TheLayoutFollowsTheWidth)
{
    // Tiles go from 4 to 2 to 1 column, the card pairs stack from 900 down, and the header drops
    // the pulse chip at 640 and the full ask button at 540.
    const struct
    {
        QSize size;
        int tileColumns;
        bool panelsSideBySide;
        bool pulseChip;
        bool fullAskButton;
    } cases[] = {
        {{1280, 800}, 4, true, true, true},   {{1024, 768}, 2, true, true, true},
        {{900, 700}, 2, false, true, true},   {{640, 700}, 2, false, false, true},
        {{540, 700}, 1, false, false, false},
    };
    const auto screen = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        screen->resize(c.size);
        // Lets the layout work queued by the resize run before any geometry is read.
        QCoreApplication::processEvents();

        std::set<int> tileRows;
        std::set<int> tileColumns;
        for (const StatCard *tile : screen->tiles()) {
            // Tiles sharing a top edge form one row and tiles sharing a left edge form one column,
            // so the counts of distinct edges give the row and column counts.
            tileRows.insert(tile->geometry().top());
            tileColumns.insert(tile->geometry().left());
        }
        EXPECT_EQ(int(tileColumns.size()), c.tileColumns);
        // Four tiles fill whole rows: 4 columns make one row, 2 columns make two, and 1 column
        // makes four.
        EXPECT_EQ(int(tileRows.size()), 4 / c.tileColumns);

        const auto &cards = screen->cards();
        const QRect pulse = cards[0]->geometry();
        const QRect balance = cards[1]->geometry();
        const QRect recent = cards[3]->geometry();
        const QRect allocation = cards[4]->geometry();
        EXPECT_EQ(pulse.top() == balance.top(), c.panelsSideBySide);
        EXPECT_EQ(recent.top() == allocation.top(), c.panelsSideBySide);
        // Side by side, the recent card is 1.5 times as wide as the allocation card, within 0.05.
        // When stacked, both span the same width.
        if (c.panelsSideBySide)
            EXPECT_NEAR(double(recent.width()) / allocation.width(), 1.5, 0.05);
        else
            EXPECT_EQ(recent.width(), allocation.width());
        // The first three cards stay at least 254 pixels tall at every width tried.
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(cards[i]->height(), 254) << i;

        DashboardHeader *header = screen->header();
        EXPECT_EQ(header->pulseChip()->isVisible(), c.pulseChip);
        EXPECT_EQ(header->askButton()->isVisible(), c.fullAskButton);
        EXPECT_EQ(header->askIconButton()->isVisible(), !c.fullAskButton);
    }
}

TEST_F(DashboardScreenTest, RefreshReloadsAndPlaysTheEntranceAgain)
{
    fillStore();
    const auto screen = open();
    EXPECT_EQ(screen->tiles()[1]->value(), QStringLiteral("\u20B91,000"));
    for (const DashboardCard *card : screen->cards())
        EXPECT_EQ(card->entrance(), 1.0);

    // Another sale of 200 today, then the refresh button.
    const std::int64_t customer = addCustomer(QStringLiteral("Late Buyer"));
    // Finds Dal by name through SQL, since fillStore keeps its ids local.
    const auto dal = asInt(
        db().rawQuery(QStringLiteral("SELECT id FROM products WHERE name = 'Dal'")).front().value(u"id"));
    // 20 at 10 adds another 200, taking March sales from 1,000 to 1,200.
    const auto line = saleLine(dal, 20, 10);
    db().saveSaleTransaction(
        sale(customer, QStringLiteral("INV-3"), QStringLiteral("2026-03-18T14:00:00"), {line}), {line});
    QTest::mouseClick(screen->header()->refreshButton(), Qt::LeftButton);

    EXPECT_EQ(screen->tiles()[1]->value(), QStringLiteral("\u20B91,200"));
    EXPECT_EQ(screen->controller().period(), QStringLiteral("This Month"));
    // Straight after the click, every card's entrance is back to 0, so the refresh restarts the
    // entrance rather than only updating figures.
    for (const DashboardCard *card : screen->cards())
        EXPECT_EQ(card->entrance(), 0.0);
    settle(*screen);
    for (const DashboardCard *card : screen->cards())
        EXPECT_EQ(card->entrance(), 1.0);

    // F5 does the same.
    screen->activateWindow();
    // The window is activated first so the F5 key arrives at an active window. F5 also resets the
    // entrance to 0, and settling afterwards lets it finish inside the test.
    QTest::keyClick(screen.get(), Qt::Key_F5);
    EXPECT_EQ(screen->cards()[0]->entrance(), 0.0);
    settle(*screen);
}

TEST(DashboardGaugeTest, PercentTextIsTheWholePercent)
{
    // Whole percent, clamped to 0 through 100. 0.999 gives 99, so the value is not rounded. 0.29
    // is included because 0.29 * 100 in double arithmetic is just below 29, yet 29 is expected.
    const struct
    {
        double fraction;
        const char *text;
    } cases[] = {
        {0, "0%"}, {0.25, "25%"}, {0.29, "29%"}, {0.999, "99%"}, {1, "100%"}, {1.7, "100%"}, {-0.2, "0%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SemiCircleGauge::percentText(c.fraction), QLatin1String(c.text)) << c.fraction;
}

TEST(DashboardGaugeTest, TheArcRunsClockwiseFromTheLeftEndOverTheTop)
{
    // Centre (85, 97), radius 75, stroke 13: points on the circle at a given angle above the left end.
    const QSizeF size(SemiCircleGauge::kWidth, SemiCircleGauge::kHeight);
    // kWidth and kHeight give a centre of (85, 97) and a radius of 75, so the arc's top is at (85,
    // 22).
    EXPECT_EQ(GaugePainter::centre(size), QPointF(85, 97));
    EXPECT_EQ(GaugePainter::radius(size), 75);
    // Maps degrees measured clockwise from the left end to a pixel on the circle: 0 is (10, 97)
    // and 90 is the top at (85, 22). y is subtracted because image rows grow downward.
    const auto at = [](double degreesFromLeft) {
        const double angle = qDegreesToRadians(180.0 - degreesFromLeft);
        return QPoint(int(std::lround(85 + 75 * std::cos(angle))),
                      int(std::lround(97 - 75 * std::sin(angle))));
    };
    const auto draw = [&](double fraction) {
        QImage image(size.toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // With these two colours, the filled part must come out red and the rest of the track
        // green, which isArc and isTrack tell apart by their red and green channels.
        GaugePainter(fraction, Qt::green, Qt::red).paint(p, size);
        return image;
    };
    const auto isArc = [](const QImage &image, QPoint point) {
        const QColor c = image.pixelColor(point);
        return c.red() > 100 && c.green() < 100;
    };
    const auto isTrack = [](const QImage &image, QPoint point) {
        const QColor c = image.pixelColor(point);
        return c.green() > 100 && c.red() < 100;
    };

    // A quarter covers 45 degrees, so 10 and 35 fall on the filled part while 90 and 170 fall on
    // the unfilled track.
    const QImage quarter = draw(0.25);
    EXPECT_TRUE(isArc(quarter, at(10)));
    EXPECT_TRUE(isArc(quarter, at(35)));
    EXPECT_TRUE(isTrack(quarter, at(90)));
    EXPECT_TRUE(isTrack(quarter, at(170)));
    // Nothing below the centre line but the rounded ends.
    EXPECT_EQ(quarter.pixelColor(85, 100), QColor(Qt::white));
    // The stroke is 13 pixels wide: 6 either side of the circle, not 8.
    EXPECT_TRUE(isTrack(quarter, QPoint(85, 22 - 5)));
    EXPECT_TRUE(isTrack(quarter, QPoint(85, 22 + 5)));
    // 22 ± 8 lies past the half stroke of 6.5 pixels, so only the white background is there.
    EXPECT_EQ(quarter.pixelColor(85, 22 - 8), QColor(Qt::white));
    EXPECT_EQ(quarter.pixelColor(85, 22 + 8), QColor(Qt::white));

    // Three quarters is 135 degrees, so 90 and 125 are filled and 150 is track.
    const QImage most = draw(0.75);
    EXPECT_TRUE(isArc(most, at(90)));
    EXPECT_TRUE(isArc(most, at(125)));
    EXPECT_TRUE(isTrack(most, at(150)));

    // At zero, nothing is filled, not even 5 degrees from the start.
    const QImage none = draw(0);
    EXPECT_TRUE(isTrack(none, at(5)));
}

} // namespace
