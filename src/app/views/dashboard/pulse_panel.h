#pragma once

#include "views/dashboard/dashboard_style.h"

#include <QStringList>
#include <QWidget>

class DashboardChip;
class DashboardController;
class InsightDots;
class QLabel;
class QPushButton;

// "AI Business Pulse", drawn on the violet card: one insight line at a time with a dot per line, chips
// for low stock, overdue sales and the sales change, and a link to the risks.
class PulsePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PulsePanel)

public:
    explicit PulsePanel(dashboard_style::Navigate navigate, QWidget *parent = nullptr);

    // Shown while the controller has no insight lines.
    static const QStringList &fallbackLines();

    void setFigures(const DashboardController &controller);
    // Selects the line `index` modulo the number of lines.
    void select(int index);
    int selectedIndex() const { return m_index; }
    const QStringList &lines() const { return m_lines; }
    QString shownLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showLine();

    dashboard_style::Navigate m_navigate;
    QStringList m_lines;
    int m_index = 0;
    InsightDots *m_dots;
    QLabel *m_line;
    DashboardChip *m_lowStock;
    DashboardChip *m_overdue;
    DashboardChip *m_change;
};
