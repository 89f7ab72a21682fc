#pragma once

#include "views/dashboard/dashboard_style.h"

#include <QWidget>

class AllocationBar;
class CountUpCurrency;
class DashboardChip;
class DashboardController;
class QLabel;

// "Financial Allocation": the period's purchases with their change, and how purchases, stock value and
// sales compare, as a three-part bar with a legend.
class AllocationPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllocationPanel)

public:
    explicit AllocationPanel(dashboard_style::Navigate navigate, QWidget *parent = nullptr);

    void setFigures(const DashboardController &controller);
    void playValues();

    CountUpCurrency *total() const { return m_total; }
    AllocationBar *bar() const { return m_bar; }

private:
    dashboard_style::Navigate m_navigate;
    CountUpCurrency *m_total;
    DashboardChip *m_change;
    AllocationBar *m_bar;
    QLabel *m_purchases;
    QLabel *m_stock;
    QLabel *m_sales;
};
