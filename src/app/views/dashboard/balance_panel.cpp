/*
 * Builds the "Balance Overview" card, which switches between sales and purchases with a two-button
 * toggle. setFigures keeps a pointer to the controller and redraws without animating. A toggle
 * click calls setSide, which redraws from that same controller and plays the total's count-up.
 * refresh sets the total, the change chip's colours, icon and text, the invoice and period chips
 * and the chart, or the placeholder when there are no chart rows. The records button navigates to
 * the route of whichever side is current.
 */
#include "views/dashboard/balance_panel.h"

#include "components/app_theme.h"
#include "controllers/dashboard_controller.h"
#include "core/routes.h"
#include "models/model_parsing.h"
#include "views/dashboard/area_chart.h"
#include "views/dashboard/count_up_currency.h"
#include "views/dashboard/dashboard_chip.h"
#include "views/dashboard/flow_layout.h"

#include <QButtonGroup>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using dashboard_style::pixelFont;

// Neutral chip look for the two count chips, in muted text on the background colour.
DashboardChip::Look infoLook()
{
    return {AppTheme::mutedText(), AppTheme::background(), {}, 11, 24};
}

// Parses the first ten characters as a year-month-day date and returns the day of the month
// without a leading zero; text that does not parse gives the row index instead.
QString dayLabel(const Value &date, int index)
{
    const QDate day = QDate::fromString(asString(date).left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QString::number(day.day()) : QString::number(index);
}

} // namespace

BalancePanel::BalancePanel(dashboard_style::Navigate navigate, QWidget *parent)
    : QWidget(parent)
    , m_navigate(std::move(navigate))
    , m_salesButton(new QPushButton(QStringLiteral("Sales"), this))
    , m_purchasesButton(new QPushButton(QStringLiteral("Purchases"), this))
    , m_open(dashboard_style::arrowButton(QStringLiteral("View Sales Records"), this))
    , m_total(new CountUpCurrency(28, this))
    , m_change(new DashboardChip(QStringLiteral("arrow_upward"), {}, {}, this))
    , m_invoices(new DashboardChip(QStringLiteral("receipt_long"), {}, infoLook(), this))
    , m_periods(new DashboardChip(QStringLiteral("date_range"), {}, infoLook(), this))
    , m_chartStack(new QStackedWidget(this))
    , m_chart(new AreaChart(this))
    , m_noChart(new QLabel(QStringLiteral("No chart records available"), this))
{
    setObjectName(QStringLiteral("BalancePanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(dashboard_style::panelTitle(QStringLiteral("Balance Overview"), this), 1);
    m_open->setObjectName(QStringLiteral("openRecords"));
    connect(m_open, &QToolButton::clicked, this,
            [this] { m_navigate(m_side == Side::sales ? routes::sales : routes::purchases); });
    top->addWidget(m_open);
    column->addLayout(top);
    column->addSpacing(12);

    // The two-way toggle: two checkable halves in one rounded track.
    auto *toggle = new QWidget(this);
    toggle->setObjectName(QStringLiteral("sideToggle"));
    toggle->setAttribute(Qt::WA_StyledBackground, true);
    toggle->setStyleSheet(
        QStringLiteral(
            "QWidget#sideToggle { background: %1; border-radius: 10px; }"
            "QWidget#sideToggle QPushButton { background: transparent; color: %2; border: none;"
            " border-radius: 8px; padding: 0 14px; min-height: 28px; max-height: 28px;"
            " font-size: 12px; font-weight: 600; outline: none; }"
            "QWidget#sideToggle QPushButton:hover { color: %3; }"
            "QWidget#sideToggle QPushButton:checked { background: white; color: %3; font-weight: 700; }")
            .arg(AppTheme::background().name(), AppTheme::mutedText().name(), AppTheme::secondary().name()));
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(3, 3, 3, 3);
    toggleRow->setSpacing(2);
    // A QButtonGroup is exclusive by default, so checking one half unchecks the other.
    auto *group = new QButtonGroup(this);
    for (QPushButton *button : {m_salesButton, m_purchasesButton}) {
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        toggleRow->addWidget(button);
    }
    m_salesButton->setObjectName(QStringLiteral("salesSide"));
    m_purchasesButton->setObjectName(QStringLiteral("purchasesSide"));
    m_salesButton->setChecked(true);
    // Connected to clicked, not toggled, so the setChecked calls inside setSide do not call
    // setSide again.
    connect(m_salesButton, &QPushButton::clicked, this, [this] { setSide(Side::sales); });
    connect(m_purchasesButton, &QPushButton::clicked, this, [this] { setSide(Side::purchases); });
    auto *toggleLine = new QHBoxLayout();
    toggleLine->addWidget(toggle);
    toggleLine->addStretch(1);
    column->addLayout(toggleLine);
    column->addSpacing(14);

    // The change chip stands beside the total, or under it when the total needs the width.
    auto *figure = new FlowLayout(nullptr, 10);
    m_total->setObjectName(QStringLiteral("balanceTotal"));
    figure->addWidget(m_total);
    m_change->setObjectName(QStringLiteral("balanceChange"));
    figure->addWidget(m_change);
    column->addLayout(figure);
    column->addSpacing(10);

    auto *chips = new FlowLayout(nullptr, 6);
    m_invoices->setObjectName(QStringLiteral("invoiceCount"));
    m_periods->setObjectName(QStringLiteral("periodCount"));
    chips->addWidget(m_invoices);
    chips->addWidget(m_periods);
    column->addLayout(chips);
    // The stretch takes the spare height so the chart stays at the card's bottom.
    column->addStretch(1);
    column->addSpacing(14);

    m_noChart->setObjectName(QStringLiteral("noChart"));
    m_noChart->setAlignment(Qt::AlignCenter);
    m_noChart->setFont(pixelFont(font(), 12, QFont::Medium));
    m_noChart->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px dashed %3; border-radius: 10px;")
            .arg(AppTheme::faintText().name(), AppTheme::background().name(), AppTheme::border().name()));
    m_chartStack->addWidget(m_chart);
    m_chartStack->addWidget(m_noChart);
    // The stack has the chart's fixed height, so switching to the placeholder does not change the
    // card's size.
    m_chartStack->setFixedHeight(AreaChart::kPlotHeight + AreaChart::kLabelHeight);
    // The placeholder is shown until a refresh finds chart rows.
    m_chartStack->setCurrentWidget(m_noChart);
    column->addWidget(m_chartStack);
}

void BalancePanel::setFigures(const DashboardController &controller)
{
    m_controller = &controller;
    // Passing false updates the figures without the count-up; playValues starts it separately.
    refresh(false);
}

void BalancePanel::setSide(Side side)
{
    m_side = side;
    // Setting both check states keeps the toggle in step with m_side when setSide is reached by
    // code rather than a click.
    m_salesButton->setChecked(side == Side::sales);
    m_purchasesButton->setChecked(side == Side::purchases);
    refresh(true);
}

void BalancePanel::playValues()
{
    m_total->play();
}

bool BalancePanel::showsChart() const
{
    return m_chartStack->currentWidget() == m_chart;
}

void BalancePanel::refresh(bool play)
{
    const bool sales = m_side == Side::sales;
    m_open->setToolTip(sales ? QStringLiteral("View Sales Records")
                             : QStringLiteral("View Purchases Records"));
    if (!m_controller)
        return;
    const DashboardController &c = *m_controller;

    m_total->setValue(sales ? c.salesTotal() : c.purchasesTotal());
    if (play)
        m_total->play();

    const QColor accent = sales ? dashboard_style::salesColor() : AppTheme::warningText();
    const QColor tint = sales ? AppTheme::primarySoft() : AppTheme::warningSoft();
    // Sales uses the sales colour on a soft primary tint with an upward arrow; purchases uses
    // warning colours with a downward arrow.
    m_change->setLook({accent, tint, {}, 11, 24});
    m_change->setIcon(sales ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"));
    m_change->setText(sales ? c.formatSalesGrowth() : c.formatPurchasesGrowth());
    m_invoices->setText(sales ? QString::number(c.recentTransactionCount(QStringLiteral("Sale"))) +
                                    QStringLiteral(" sales invoices")
                              : QString::number(c.recentTransactionCount(QStringLiteral("Purchase"))) +
                                    QStringLiteral(" purchases invoices"));
    // The period count is the number of chart rows, the same rows the chart draws.
    m_periods->setText(QString::number(c.chartRows().size()) + QStringLiteral(" cycle periods"));

    const Rows &rows = c.chartRows();
    if (rows.empty()) {
        // With no rows the placeholder is shown and the chart keeps its earlier series, hidden.
        m_chartStack->setCurrentWidget(m_noChart);
        return;
    }
    QList<double> values;
    QStringList labels;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row gives the side's total from s_total or p_total, and a label from t_date through
        // dayLabel, with the row index as fallback.
        values << asDouble(rows[i].value(sales ? u"s_total" : u"p_total"));
        labels << dayLabel(rows[i].value(u"t_date"), int(i));
    }
    m_chart->setSeries(values, labels,
                       sales ? dashboard_style::salesColor() : dashboard_style::purchasesColor());
    m_chartStack->setCurrentWidget(m_chart);
}
