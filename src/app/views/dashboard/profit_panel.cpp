/*
 * Builds the profit card: a title with an arrow to the reports route, the period's profit total
 * with a coloured change chip, a half-circle gauge and a two-entry legend. setFigures copies the
 * controller's profit figures into these widgets. playValues calls play() on the total and the
 * gauge.
 */
#include "views/dashboard/profit_panel.h"

#include "components/app_theme.h"
#include "controllers/dashboard_controller.h"
#include "core/routes.h"
#include "views/dashboard/count_up_currency.h"
#include "views/dashboard/dashboard_chip.h"
#include "views/dashboard/flow_layout.h"
#include "views/dashboard/semi_circle_gauge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A dot and a label.
QWidget *legendEntry(const QColor &dot, const QColor &edge, const QString &text, QWidget *parent)
{
    auto *entry = new QWidget(parent);
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *mark = new QLabel(entry);
    mark->setFixedSize(10, 10);
    // A 10 px square with a 5 px radius is drawn as a round dot. The separate edge colour gives
    // the pale target dot its own visible border.
    mark->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 5px;")
                            .arg(dot.name(), edge.name()));
    row->addWidget(mark);
    auto *label = new QLabel(text, entry);
    label->setFont(dashboard_style::pixelFont(label->font(), 12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::mutedText().name()));
    row->addWidget(label);
    return entry;
}

} // namespace

ProfitPanel::ProfitPanel(dashboard_style::Navigate navigate, QWidget *parent)
    : QWidget(parent)
    , m_navigate(std::move(navigate))
    , m_total(new CountUpCurrency(28, this))
    , m_change(new DashboardChip(QStringLiteral("trending_up"), {}, {}, this))
    , m_gauge(new SemiCircleGauge(this))
{
    setObjectName(QStringLiteral("ProfitPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(dashboard_style::panelTitle(QStringLiteral("Gross Profit Margin"), this), 1);
    auto *open = dashboard_style::arrowButton(QStringLiteral("Open Reports"), this);
    open->setObjectName(QStringLiteral("openReports"));
    // m_navigate is called without a check, so the panel needs a callable passed to its
    // constructor.
    connect(open, &QToolButton::clicked, this, [this] { m_navigate(routes::reports); });
    top->addWidget(open);
    column->addLayout(top);
    column->addSpacing(12);

    // The change chip stands beside the total, or under it when the total needs the width.
    auto *figure = new FlowLayout(nullptr, 10);
    m_total->setObjectName(QStringLiteral("profitTotal"));
    figure->addWidget(m_total);
    m_change->setObjectName(QStringLiteral("profitChange"));
    figure->addWidget(m_change);
    column->addLayout(figure);
    // The stretch takes up the spare height, which keeps the figure at the top and pushes the
    // gauge and legend to the bottom.
    column->addStretch(1);
    column->addSpacing(10);

    column->addWidget(m_gauge, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    auto *legend = new QHBoxLayout();
    legend->setSpacing(18);
    // Stretches on both sides centre the two legend entries in the row.
    legend->addStretch(1);
    legend->addWidget(
        legendEntry(AppTheme::primary(), AppTheme::primary(), QStringLiteral("Realized Profit"), this));
    legend->addWidget(
        legendEntry(AppTheme::primarySoft(), AppTheme::primaryBorder(), QStringLiteral("Target"), this));
    legend->addStretch(1);
    column->addLayout(legend);
}

void ProfitPanel::setFigures(const DashboardController &controller)
{
    m_total->setValue(controller.profitTotal());
    // Zero growth counts as up, so it gets the success colours and the trending_up icon.
    const bool up = controller.profitGrowth() >= 0;
    m_change->setLook({up ? AppTheme::success() : AppTheme::errorStrong(),
                       up ? AppTheme::successSoft() : AppTheme::errorSoft(),
                       {},
                       11,
                       24});
    m_change->setIcon(up ? QStringLiteral("trending_up") : QStringLiteral("trending_down"));
    m_change->setText(controller.formatProfitGrowth());
    m_gauge->setFraction(controller.earningsGoalPercentage());
}

void ProfitPanel::playValues()
{
    m_total->play();
    m_gauge->play();
}
