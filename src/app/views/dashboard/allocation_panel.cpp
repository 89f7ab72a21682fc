/*
 * Builds the "Financial Allocation" card: a title row with a button to the reports route, a
 * count-up purchases total with a change chip, a three-part AllocationBar and a legend line for
 * each part. setFigures pulls every figure from a DashboardController and sets the total without
 * animating it; playValues starts the count-up separately. The bar and the legend use the same
 * three colours in the same order: purchases, stock, sales.
 */
#include "views/dashboard/allocation_panel.h"

#include "components/app_theme.h"
#include "controllers/dashboard_controller.h"
#include "core/routes.h"
#include "format/money.h"
#include "views/dashboard/allocation_bar.h"
#include "views/dashboard/count_up_currency.h"
#include "views/dashboard/dashboard_chip.h"
#include "views/dashboard/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using dashboard_style::pixelFont;

// One legend line on a soft strip: a dot, the label and, on the right, the amount label it returns.
QLabel *legendLine(QVBoxLayout *column, const QColor &color, const QString &text, const QString &name,
                   QWidget *parent)
{
    // The strip is styled through its object name. WA_StyledBackground is needed for a plain
    // QWidget to paint the stylesheet background and radius.
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("legendLine"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("QWidget#legendLine { background: %1; border-radius: 10px; }")
                             .arg(AppTheme::background().name()));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(10);
    auto *dot = new QLabel(strip);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(color.name()));
    row->addWidget(dot);
    auto *label = new QLabel(text, strip);
    label->setFont(pixelFont(label->font(), 13, QFont::Medium));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(AppTheme::mutedText().name()));
    // Keeps the label from shrinking to nothing when the amount text takes the row's width.
    label->setMinimumWidth(60);
    row->addWidget(label, 1);
    auto *amount = new QLabel(strip);
    // The amount label gets the caller's object name so it can be found by name; its text stays
    // empty until setFigures.
    amount->setObjectName(name);
    amount->setFont(pixelFont(amount->font(), 13, QFont::Bold));
    amount->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::text().name()));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(amount);
    column->addWidget(strip);
    return amount;
}

} // namespace

AllocationPanel::AllocationPanel(dashboard_style::Navigate navigate, QWidget *parent)
    : QWidget(parent)
    , m_navigate(std::move(navigate))
    , m_total(new CountUpCurrency(28, this))
    , m_change(new DashboardChip(QStringLiteral("arrow_downward"), {},
                                 {AppTheme::warningText(), AppTheme::warningSoft(), {}, 11, 24}, this))
    , m_bar(new AllocationBar(
          {dashboard_style::purchasesColor(), dashboard_style::stockColor(), dashboard_style::salesColor()},
          this))
{
    setObjectName(QStringLiteral("AllocationPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(dashboard_style::panelTitle(QStringLiteral("Financial Allocation"), this), 1);
    auto *open = dashboard_style::arrowButton(QStringLiteral("View Reports"), this);
    open->setObjectName(QStringLiteral("viewReports"));
    // m_navigate is called without a check, so the panel must be built with a callable.
    connect(open, &QToolButton::clicked, this, [this] { m_navigate(routes::reports); });
    top->addWidget(open);
    column->addLayout(top);
    column->addSpacing(12);

    // The change chip stands beside the total, or under it when the total needs the width.
    auto *figure = new FlowLayout(nullptr, 10);
    m_total->setObjectName(QStringLiteral("allocationTotal"));
    figure->addWidget(m_total);
    m_change->setObjectName(QStringLiteral("purchasesChange"));
    figure->addWidget(m_change);
    column->addLayout(figure);
    column->addSpacing(18);

    column->addWidget(m_bar);
    column->addSpacing(18);

    auto *legend = new QVBoxLayout();
    legend->setSpacing(8);
    m_purchases = legendLine(legend, dashboard_style::purchasesColor(),
                             QStringLiteral("Purchases & Expenses"), QStringLiteral("purchasesAmount"), this);
    m_stock = legendLine(legend, dashboard_style::stockColor(), QStringLiteral("Stock & Warehouse Value"),
                         QStringLiteral("stockAmount"), this);
    m_sales = legendLine(legend, dashboard_style::salesColor(), QStringLiteral("Sales Revenue Inflow"),
                         QStringLiteral("salesAmount"), this);
    column->addLayout(legend);
    column->addStretch(1);
}

void AllocationPanel::setFigures(const DashboardController &controller)
{
    // The total receives the new value but does not animate until playValues.
    m_total->setValue(controller.purchasesTotal());
    m_change->setText(controller.formatPurchasesGrowth());
    m_bar->setShares(controller.allocationShares());
    // The legend shows whole-rupee amounts, while the bar shows only their relative shares.
    m_purchases->setText(formatRupeesWhole(controller.purchasesTotal()));
    m_stock->setText(formatRupeesWhole(controller.stockValue()));
    m_sales->setText(formatRupeesWhole(controller.salesTotal()));
}

void AllocationPanel::playValues()
{
    // Only the total animates; the legend amounts and bar change at once in setFigures.
    m_total->play();
}
