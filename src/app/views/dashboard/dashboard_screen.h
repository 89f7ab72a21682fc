#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class AllocationPanel;
class BalancePanel;
class DashboardCard;
class DashboardController;
class DashboardHeader;
class MotionEffect;
class ProfitPanel;
class PulsePanel;
class QGridLayout;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class RecentTransactionsPanel;
class StatCard;

// The first workspace screen: the period's figures as four tiles and five panels under its own header.
// It loads when first shown, redraws whenever its controller notifies, and plays its entrance after the
// first load and after every refresh (the refresh button or F5).
class DashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardScreen)

public:
    using Navigate = std::function<void(const QString &)>;

    // Body widths above which the tiles stand four in a row, two by two, and the panels side by side.
    static constexpr int kFourTilesWidth = 1100;
    static constexpr int kTwoTilesWidth = 560;
    static constexpr int kSideBySideWidth = 960;
    static constexpr int kEntranceDelayMs = 300;
    static constexpr int kEntranceMs = 1000;

    explicit DashboardScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    // Reloads the figures of the current period and plays the entrance again.
    void refresh();
    // Whether the screen takes the keyboard focus when first shown (it does unless told otherwise).
    void setTakesFocusWhenShown(bool takes) { m_takesFocus = takes; }

    DashboardController &controller() const { return *m_controller; }
    DashboardHeader *header() const { return m_header; }
    const QList<StatCard *> &tiles() const { return m_tiles; }
    // Pulse, balance, profit, recent transactions, allocation.
    const std::array<DashboardCard *, 5> &cards() const { return m_cards; }
    PulsePanel *pulsePanel() const { return m_pulse; }
    BalancePanel *balancePanel() const { return m_balance; }
    ProfitPanel *profitPanel() const { return m_profit; }
    RecentTransactionsPanel *recentPanel() const { return m_recent; }
    AllocationPanel *allocationPanel() const { return m_allocation; }
    bool isShowingProgress() const;
    bool entrancePlayed() const { return m_entrancePlayed; }
    // How far the entrance has run, 0..1 (1 when it is not running).
    qreal entranceProgress() const { return m_entranceProgress; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _navigate(const QString &route) const;
    void _onControllerChanged();
    void _redraw();
    void _rebuildTiles();
    void _fitToWidth(int width, bool force = false);
    void _setEntrance(qreal progress);
    void _playEntrance();
    void _playValues();

    Navigate m_onNavigate;
    DashboardController *m_controller;
    DashboardHeader *m_header;
    QStackedWidget *m_pages;
    QWidget *m_loading;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_tilesHost;
    MotionEffect *m_bodyMotion;
    QWidget *m_row1;
    QWidget *m_row2;
    QList<StatCard *> m_tiles;
    std::array<DashboardCard *, 5> m_cards{};
    PulsePanel *m_pulse;
    BalancePanel *m_balance;
    ProfitPanel *m_profit;
    RecentTransactionsPanel *m_recent;
    AllocationPanel *m_allocation;

    QTimer m_entranceDelay;
    QVariantAnimation *m_entrance;
    qreal m_entranceProgress = 1;
    bool m_entrancePlayed = false;
    bool m_loadedOnce = false;
    bool m_takesFocus = true;
    int m_tileColumns = 0;
    int m_panelColumns = 0;
};
