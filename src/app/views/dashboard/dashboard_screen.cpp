/*
 * Assembles the dashboard screen: the header above a stack that switches between a spinner page
 * and a scrolling body of four stat tiles and two rows of panel cards. Data flows one way. The
 * header's period choice, refresh button and F5 call DashboardController::loadDashboard, and the
 * controller's changed signal decides what shows: the spinner while loading, otherwise the redrawn
 * body. While m_entrancePlayed is false, which refresh ensures, the next finished load plays the
 * entrance, a delayed 0-to-1 animation that fades in the tiles and staggers the five cards;
 * otherwise only the counting values replay. An event filter on the scroll area rebuilds the grids
 * when its width changes the column counts.
 */
#include "views/dashboard/dashboard_screen.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/motion.h"
#include "components/motion_effect.h"
#include "components/stat_card.h"
#include "controllers/dashboard_controller.h"
#include "core/routes.h"
#include "format/money.h"
#include "views/dashboard/allocation_panel.h"
#include "views/dashboard/balance_panel.h"
#include "views/dashboard/dashboard_card.h"
#include "views/dashboard/dashboard_header.h"
#include "views/dashboard/dashboard_style.h"
#include "views/dashboard/profit_panel.h"
#include "views/dashboard/pulse_panel.h"
#include "views/dashboard/recent_transactions_panel.h"

#include <QEvent>
#include <QGridLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kGap = 20;

// The part of the entrance's second that one element uses, eased.
qreal stage(qreal progress, qreal start, qreal length)
{
    // Maps overall progress onto this element's own slice: with start 0.2 and length 0.5, local
    // progress is 0 up to 0.2, 0.5 at 0.45 before easing, and 1 from 0.7 on.
    const qreal local = std::clamp((progress - start) / length, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(local);
}

DashboardCard *panelCard(QWidget *panel, QWidget *parent, std::optional<int> minimumHeight,
                         std::optional<QLinearGradient> gradient = std::nullopt)
{
    auto *card = new DashboardCard(parent, minimumHeight, std::move(gradient));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panels are created without a parent; reparenting puts each one inside its card's frame
    // and motion effect.
    panel->setParent(card);
    layout->addWidget(panel);
    return card;
}

QLinearGradient violet()
{
    // No start or stop points are set, because DashboardCard sets them to its own rect at each
    // paint; only the colour stops count here.
    QLinearGradient gradient;
    gradient.setColorAt(0.0, AppTheme::primary());
    gradient.setColorAt(0.6, AppTheme::secondary());
    gradient.setColorAt(1.0, AppTheme::brandDark());
    return gradient;
}

// Replaces a host's grid: the widgets stay, their places change.
QGridLayout *freshGrid(QWidget *host)
{
    // Deleting a layout leaves its widgets as children of the host, and a widget holds only one
    // layout, so the old grid must go before the new one places the same widgets again.
    delete host->layout();
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    return grid;
}

} // namespace

DashboardScreen::DashboardScreen(Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_onNavigate(std::move(onNavigate))
    , m_controller(new DashboardController(this))
    , m_header(new DashboardHeader(this))
    , m_pages(new QStackedWidget(this))
    , m_loading(new QWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_body(new QWidget())
    , m_tilesHost(new QWidget(m_body))
    , m_bodyMotion(new MotionEffect(this))
    , m_row1(new QWidget(m_body))
    , m_row2(new QWidget(m_body))
    , m_entrance(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("DashboardScreen"));
    // The screen takes the keyboard focus when shown, so F5 works and no button looks focused.
    setFocusPolicy(Qt::ClickFocus);
    // go hands each panel a way to navigate that passes through _navigate's check for an empty
    // callback.
    const auto go = [this](const QString &route) { _navigate(route); };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_pages, 1);

    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new BusySpinner(40, AppTheme::primary(), m_loading), 0, Qt::AlignCenter);
    m_pages->addWidget(m_loading);

    m_body->setObjectName(QStringLiteral("dashboardBody"));
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    // The body follows the viewport width, and horizontal scrolling is off, so narrowing reflows
    // the grids instead of scrolling.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#dashboardBody { background: %1; }")
                                .arg(AppTheme::background().name()));
    // The scroll area's width, not the screen's, decides the columns, so its resizes are watched.
    m_scroll->installEventFilter(this);
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(28, 24, 28, 32);
    bodyColumn->setSpacing(kGap);
    // The effect covers only the tiles host; each card has its own MotionEffect.
    m_tilesHost->setGraphicsEffect(m_bodyMotion);
    bodyColumn->addWidget(m_tilesHost);
    bodyColumn->addWidget(m_row1);
    bodyColumn->addWidget(m_row2);
    bodyColumn->addStretch(1);
    m_scroll->setWidget(m_body);
    m_pages->addWidget(m_scroll);

    m_pulse = new PulsePanel(go);
    m_balance = new BalancePanel(go);
    m_profit = new ProfitPanel(go);
    m_recent = new RecentTransactionsPanel(go);
    m_allocation = new AllocationPanel(go);
    // The order matters: _fitToWidth puts cards 0 to 2 in the first row and 3 and 4 in the second,
    // and _setEntrance staggers them by index. Only the first card gets the violet gradient.
    m_cards = {panelCard(m_pulse, m_row1, 254, violet()), panelCard(m_balance, m_row1, 254),
               panelCard(m_profit, m_row1, 254), panelCard(m_recent, m_row2, std::nullopt),
               panelCard(m_allocation, m_row2, std::nullopt)};

    // A chosen period goes straight to the controller; the screen changes only when the controller
    // reports back.
    connect(m_header, &DashboardHeader::periodChosen, this,
            [this](const QString &period) { m_controller->loadDashboard(period); });
    connect(m_header, &DashboardHeader::refreshRequested, this, &DashboardScreen::refresh);
    connect(m_header, &DashboardHeader::askRequested, this, [this] { _navigate(routes::aiCopilot); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &DashboardScreen::refresh);

    // The entrance waits a single delay after the data arrives, and both that delay and the
    // animation length pass through motion::duration.
    m_entranceDelay.setSingleShot(true);
    m_entranceDelay.setInterval(motion::duration(kEntranceDelayMs));
    connect(&m_entranceDelay, &QTimer::timeout, this, &DashboardScreen::_playEntrance);
    m_entrance->setDuration(motion::duration(kEntranceMs));
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _setEntrance(value.toReal()); });
    // The animation ends on exactly 1 whatever value was last reported.
    connect(m_entrance, &QVariantAnimation::finished, this, [this] { _setEntrance(1); });

    connect(m_controller, &DashboardController::changed, this, &DashboardScreen::_onControllerChanged);
    // Tiles exist before the first load so the grid has widgets to place.
    _rebuildTiles();
    m_pages->setCurrentWidget(m_scroll);
    _fitToWidth(width(), true);
}

void DashboardScreen::_navigate(const QString &route) const
{
    // With an empty callback, navigation does nothing.
    if (m_onNavigate)
        m_onNavigate(route);
}

void DashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads; later shows keep the data already there until a refresh.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        // Whatever the previous screen left focused has gone, and the switch hands its focus on to the
        // first button here, which would look pressed. Once the switch is over, the screen takes it.
        // A screen replaced meanwhile (by signing out) leaves the focus where the new one put it.
        QTimer::singleShot(0, this, [this] {
            if (m_takesFocus && isVisible())
                setFocus(Qt::OtherFocusReason);
        });
        m_controller->loadDashboard();
    }
}

void DashboardScreen::refresh()
{
    // Clearing the flag makes the next finished load replay the whole entrance, not just the
    // values.
    m_entrancePlayed = false;
    m_controller->loadDashboard();
}

bool DashboardScreen::isShowingProgress() const
{
    return m_pages->currentWidget() == m_loading;
}

void DashboardScreen::_onControllerChanged()
{
    // While loading, the spinner shows and the body stays as it was until data arrives.
    if (m_controller->isLoading()) {
        m_pages->setCurrentWidget(m_loading);
        return;
    }
    _redraw();
    m_pages->setCurrentWidget(m_scroll);
    // Once the entrance has played, a new load only recounts the values.
    if (m_entrancePlayed) {
        _playValues();
        return;
    }
    m_entrancePlayed = true;
    // Stopping any earlier run and setting progress to 0 hides the body during the delay, so it
    // does not show at full strength before its entrance.
    m_entrance->stop();
    _setEntrance(0);
    m_entranceDelay.start();
}

void DashboardScreen::_redraw()
{
    // setPeriod does not emit periodChosen, so syncing the header cannot start another load.
    m_header->setPeriod(m_controller->period());
    _rebuildTiles();
    m_pulse->setFigures(*m_controller);
    m_balance->setFigures(*m_controller);
    m_profit->setFigures(*m_controller);
    m_recent->setFigures(*m_controller);
    m_allocation->setFigures(*m_controller);
}

void DashboardScreen::_rebuildTiles()
{
    // The tiles are rebuilt on each redraw: the old ones are deleted and new ones are parented to
    // m_tilesHost.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const DashboardController &c = *m_controller;
    const QString label = QStringLiteral(" (") + c.period() + QLatin1Char(')');
    // Sales of 50,000 against purchases of 62,000 give -12,000, which picks "Procurement Deficit"
    // and clears the last option.
    const double balance = c.salesTotal() - c.purchasesTotal();

    StatCard::Options balanceLook{QStringLiteral("account_balance_wallet"),
                                  AppTheme::primary(),
                                  AppTheme::primarySoft(),
                                  balance >= 0 ? QStringLiteral("Cash Surplus")
                                               : QStringLiteral("Procurement Deficit"),
                                  c.formatSalesGrowth(),
                                  balance >= 0};
    StatCard::Options salesLook{QStringLiteral("point_of_sale"), AppTheme::success(),
                                AppTheme::successSoft(),         {},
                                c.formatSalesGrowth(),           c.salesGrowth() >= 0};
    // For purchases the last option is set when growth is zero or falling, the reverse of the
    // sales tile.
    StatCard::Options purchasesLook{QStringLiteral("shopping_bag"), AppTheme::warning().darker(115),
                                    AppTheme::warningSoft(),        {},
                                    c.formatPurchasesGrowth(),      c.purchasesGrowth() <= 0};
    StatCard::Options stockLook{QStringLiteral("warehouse"),
                                dashboard_style::stockColor(),
                                dashboard_style::withAlpha(dashboard_style::stockColor(), 0.12),
                                QString::number(c.lowStockCount()) + QStringLiteral(" items at low stock"),
                                {},
                                true};

    m_tiles = {new StatCard(QStringLiteral("Balance Overview"), formatRupeesWhole(balance), balanceLook,
                            m_tilesHost),
               new StatCard(QStringLiteral("Sales") + label, formatRupeesWhole(c.salesTotal()), salesLook,
                            m_tilesHost),
               new StatCard(QStringLiteral("Purchases") + label, formatRupeesWhole(c.purchasesTotal()),
                            purchasesLook, m_tilesHost),
               new StatCard(QStringLiteral("Stock Valuation"), formatRupeesWhole(c.stockValue()), stockLook,
                            m_tilesHost)};
    // New tiles have no grid place yet, so the grid is forced even when the column counts are
    // unchanged.
    _fitToWidth(m_scroll->width(), true);
}

bool DashboardScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Unforced, so a resize rebuilds the grids only when a column count changes.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        _fitToWidth(m_scroll->width());
    return QWidget::eventFilter(watched, event);
}

void DashboardScreen::_fitToWidth(int width, bool force)
{
    // The comparisons are strict, so a width exactly at a threshold takes fewer columns. With 2
    // tile columns, tiles 0 to 3 land at (0,0), (0,1), (1,0) and (1,1) through i / columns and i %
    // columns.
    const int tileColumns = width > kFourTilesWidth ? 4 : width > kTwoTilesWidth ? 2 : 1;
    const int panelColumns = width > kSideBySideWidth ? 3 : 1;
    if (!force && tileColumns == m_tileColumns && panelColumns == m_panelColumns)
        return;
    m_tileColumns = tileColumns;
    m_panelColumns = panelColumns;

    QGridLayout *tiles = freshGrid(m_tilesHost);
    for (int i = 0; i < m_tiles.size(); ++i)
        tiles->addWidget(m_tiles[i], i / tileColumns, i % tileColumns);
    for (int c = 0; c < tileColumns; ++c)
        tiles->setColumnStretch(c, 1);

    const bool side = panelColumns > 1;
    QGridLayout *row1 = freshGrid(m_row1);
    for (int i = 0; i < 3; ++i) {
        // Side by side, cards 0 to 2 fill row 0 in columns of equal stretch; otherwise they stack
        // in column 0.
        row1->addWidget(m_cards[i], side ? 0 : i, side ? i : 0);
        if (side)
            row1->setColumnStretch(i, 1);
    }
    QGridLayout *row2 = freshGrid(m_row2);
    row2->addWidget(m_cards[3], 0, 0);
    // Side by side, the second row splits its width 6 to 4 between the two cards; otherwise the
    // second card goes under the first.
    row2->addWidget(m_cards[4], side ? 0 : 1, side ? 1 : 0);
    if (side) {
        row2->setColumnStretch(0, 6);
        row2->setColumnStretch(1, 4);
    }
}

void DashboardScreen::_setEntrance(qreal progress)
{
    m_entranceProgress = progress;
    // The tiles use the first 60 % of the overall progress.
    const qreal body = stage(progress, 0.0, 0.6);
    m_bodyMotion->setOpacity(body);
    m_bodyMotion->setOffset(QPointF(0, 24 * (1 - body)));
    // Card i runs from 0.1 × (i + 1) for 0.5 of the progress: card 0 over 0.1 to 0.6 and card 4
    // over 0.5 to 1.0, so the last card finishes exactly at the end.
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setEntrance(stage(progress, 0.1 * qreal(i + 1), 0.5));
}

void DashboardScreen::_playEntrance()
{
    // Stopping first restarts the animation from 0 even if it is already running.
    m_entrance->stop();
    m_entrance->start();
    // The values start counting together with the entrance.
    _playValues();
}

void DashboardScreen::_playValues()
{
    // The pulse and recent-transactions panels are not replayed here.
    m_balance->playValues();
    m_profit->playValues();
    m_allocation->playValues();
}
