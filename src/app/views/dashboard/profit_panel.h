#pragma once

#include "views/dashboard/dashboard_style.h"

#include <QWidget>

class CountUpCurrency;
class DashboardChip;
class DashboardController;
class SemiCircleGauge;

// "Gross Profit Margin": the period's profit, its change, and the profit rate on a half-circle gauge.
class ProfitPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfitPanel)

public:
    explicit ProfitPanel(dashboard_style::Navigate navigate, QWidget *parent = nullptr);

    void setFigures(const DashboardController &controller);
    void playValues();

    CountUpCurrency *total() const { return m_total; }
    SemiCircleGauge *gauge() const { return m_gauge; }

private:
    dashboard_style::Navigate m_navigate;
    CountUpCurrency *m_total;
    DashboardChip *m_change;
    SemiCircleGauge *m_gauge;
};
