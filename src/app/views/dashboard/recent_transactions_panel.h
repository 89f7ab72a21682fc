#pragma once

#include "views/dashboard/dashboard_style.h"

#include <QWidget>

class DashboardController;
class QVBoxLayout;

// "Recent Transactions": the five newest bill lines, a sale or a purchase each, with party, kind,
// invoice tag, date and signed amount.
class RecentTransactionsPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentTransactionsPanel)

public:
    static constexpr int kShown = 5;

    explicit RecentTransactionsPanel(dashboard_style::Navigate navigate, QWidget *parent = nullptr);

    void setFigures(const DashboardController &controller);

private:
    dashboard_style::Navigate m_navigate;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};
