#pragma once

#include "views/dashboard/dashboard_style.h"

#include <QWidget>

class AreaChart;
class CountUpCurrency;
class DashboardChip;
class DashboardController;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

// "Balance Overview": the period's sales or purchases (a toggle chooses), counting up, with its change,
// two counts and the daily totals as a small area chart.
class BalancePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BalancePanel)

public:
    enum class Side
    {
        sales,
        purchases
    };

    explicit BalancePanel(dashboard_style::Navigate navigate, QWidget *parent = nullptr);

    void setFigures(const DashboardController &controller);
    void setSide(Side side);
    Side side() const { return m_side; }
    void playValues();

    CountUpCurrency *total() const { return m_total; }
    AreaChart *chart() const { return m_chart; }
    // True when the chart stands in the panel, false when its empty text does.
    bool showsChart() const;

private:
    void refresh(bool play);

    dashboard_style::Navigate m_navigate;
    const DashboardController *m_controller = nullptr;
    Side m_side = Side::sales;
    QPushButton *m_salesButton;
    QPushButton *m_purchasesButton;
    QToolButton *m_open;
    CountUpCurrency *m_total;
    DashboardChip *m_change;
    DashboardChip *m_invoices;
    DashboardChip *m_periods;
    QStackedWidget *m_chartStack;
    AreaChart *m_chart;
    QLabel *m_noChart;
};
