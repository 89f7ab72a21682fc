/*
 * Builds the violet insight card: a badge and an Ask AI button, a dot row with one wrapped insight
 * line, three chips, a verified note, and a link to the risks view. The panel keeps its own list
 * of lines and a selected index. setFigures replaces the list from the controller, and select,
 * which a dot click also reaches, changes the index. Both paths end in showLine, which resets the
 * dot count, moves the dot selection and sets the label text, so the dots and the text stay in
 * step. The badge chip and the sales change chip are the only elements that do not navigate.
 */
#include "views/dashboard/pulse_panel.h"

#include "components/app_theme.h"
#include "components/material_icon.h"
#include "controllers/dashboard_controller.h"
#include "core/routes.h"
#include "views/dashboard/dashboard_chip.h"
#include "views/dashboard/flow_layout.h"
#include "views/dashboard/insight_dots.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using dashboard_style::pixelFont;
using dashboard_style::withAlpha;

// Every chip built from this look shares the same colours; only the height changes, and it is 26
// px unless another value is given.
DashboardChip::Look glassLook(int height = 26)
{
    // Faint enough that white text keeps 4.5:1 on the lightest violet.
    return {Qt::white, withAlpha(Qt::white, 0.12), withAlpha(Qt::white, 0.2), 11, height};
}

} // namespace

const QStringList &PulsePanel::fallbackLines()
{
    // A function-local static, built on first use and kept for the rest of the run, so the
    // returned reference stays valid.
    static const QStringList lines = {
        QStringLiteral("Transaction volume expanded this reporting cycle."),
        QStringLiteral("Net profit margin remains stable above targeted benchmarks."),
        QStringLiteral("Fast-moving inventory velocity observed across core products."),
    };
    return lines;
}

PulsePanel::PulsePanel(dashboard_style::Navigate navigate, QWidget *parent)
    : QWidget(parent)
    , m_navigate(std::move(navigate))
    , m_lines(fallbackLines())
    , m_dots(new InsightDots(this))
    , m_line(new QLabel(this))
    , m_lowStock(new DashboardChip(QStringLiteral("inventory_2"), {}, glassLook(), this))
    , m_overdue(new DashboardChip(QStringLiteral("schedule"), {}, glassLook(), this))
    , m_change(new DashboardChip(QStringLiteral("trending_up"), {}, glassLook(), this))
{
    setObjectName(QStringLiteral("PulsePanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    auto *badge = new DashboardChip(QStringLiteral("auto_awesome"), QStringLiteral("AI Business Pulse"),
                                    {Qt::white, withAlpha(Qt::white, 0.12), {}, 12, 28}, this);
    badge->setObjectName(QStringLiteral("pulseBadge"));
    top->addWidget(badge);
    top->addStretch(1);
    auto *ask = new QPushButton(QStringLiteral("Ask AI"), this);
    ask->setObjectName(QStringLiteral("askAi"));
    ask->setCursor(Qt::PointingHandCursor);
    ask->setIcon(material_icon::icon(QStringLiteral("auto_awesome"), AppTheme::primary(), 14));
    ask->setIconSize(QSize(14, 14));
    ask->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: white; color: %1; border: 2px solid white; border-radius: 14px;"
            " outline: none; padding: 0 10px; min-height: 24px; max-height: 24px; font-size: 12px;"
            " font-weight: 700; }"
            "QPushButton:hover { background: %2; border-color: %2; }"
            "QPushButton:focus { border-color: %3; }")
            .arg(AppTheme::secondary().name(), AppTheme::primarySoft().name(),
                 AppTheme::primaryBorder().name()));
    // Like every navigation in this panel, this calls m_navigate without a check, so the
    // constructor needs a callable.
    connect(ask, &QPushButton::clicked, this, [this] { m_navigate(routes::aiCopilot); });
    top->addWidget(ask);
    column->addLayout(top);
    column->addSpacing(22);

    // A dot click goes through select, so the clicked index becomes m_index, and showLine then
    // moves the dots and swaps the text.
    connect(m_dots, &InsightDots::dotClicked, this, &PulsePanel::select);
    column->addWidget(m_dots);
    column->addSpacing(10);
    // However many lines the insight takes.
    m_line->setObjectName(QStringLiteral("insightLine"));
    m_line->setWordWrap(true);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setFont(pixelFont(font(), 16, QFont::DemiBold));
    m_line->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // With the Minimum policy, the size hint is the smallest height, so the label can grow for
    // wrapped lines but never gets shorter than its text.
    m_line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->addWidget(m_line);
    column->addSpacing(16);

    // A gap of 8 between chips; they wrap onto further lines when the card is too narrow for all
    // three.
    auto *chips = new FlowLayout(nullptr, 8);
    m_lowStock->setObjectName(QStringLiteral("lowStockChip"));
    m_lowStock->setClickable(true);
    connect(m_lowStock, &DashboardChip::clicked, this, [this] { m_navigate(routes::aiInventory); });
    m_overdue->setObjectName(QStringLiteral("overdueChip"));
    m_overdue->setClickable(true);
    connect(m_overdue, &DashboardChip::clicked, this, [this] { m_navigate(routes::buyers); });
    // This chip is not made clickable and has no connection, so it only shows the change.
    m_change->setObjectName(QStringLiteral("salesChangeChip"));
    chips->addWidget(m_lowStock);
    chips->addWidget(m_overdue);
    chips->addWidget(m_change);
    column->addLayout(chips);
    // The stretch takes the spare height, which keeps the insight at the top and the verified row
    // at the bottom.
    column->addStretch(1);
    column->addSpacing(16);

    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(6);
    bottom->addWidget(
        material_icon::label(QStringLiteral("verified_user"), 15, withAlpha(Qt::white, 0.8), this));
    auto *verified = new QLabel(QStringLiteral("Verified SQLite ledger"), this);
    verified->setObjectName(QStringLiteral("verified"));
    verified->setFont(pixelFont(font(), 12, QFont::Medium));
    verified->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.92); background: transparent;"));
    bottom->addWidget(verified);
    bottom->addStretch(1);
    auto *risks = new QPushButton(QStringLiteral("View Risks \u2192"), this);
    risks->setObjectName(QStringLiteral("viewRisks"));
    risks->setCursor(Qt::PointingHandCursor);
    risks->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: white; border: none; padding: 2px 0;"
                       " font-size: 12px; font-weight: 700; outline: none; }"
                       "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"));
    connect(risks, &QPushButton::clicked, this, [this] { m_navigate(routes::aiRisks); });
    bottom->addWidget(risks);
    column->addLayout(bottom);

    // Runs once here so the dots and the label already show the fallback lines before the first
    // setFigures.
    showLine();
}

void PulsePanel::setFigures(const DashboardController &controller)
{
    m_lines = controller.insights().isEmpty() ? fallbackLines() : controller.insights();
    m_lowStock->setText(QString::number(controller.lowStockCount()) + QStringLiteral(" low stock"));
    m_overdue->setText(QString::number(controller.overdueSalesCount()) + QStringLiteral(" overdue"));
    m_change->setText(controller.formatSalesGrowth());
    // Only negative growth gets trending_down; zero keeps trending_up.
    m_change->setIcon(controller.salesGrowth() < 0 ? QStringLiteral("trending_down")
                                                   : QStringLiteral("trending_up"));
    showLine();
}

void PulsePanel::select(int index)
{
    m_index = index;
    showLine();
}

QString PulsePanel::shownLine() const
{
    // The empty check keeps the modulo from dividing by zero and returns an empty string instead.
    return m_lines.isEmpty() ? QString() : m_lines[m_index % m_lines.size()];
}

void PulsePanel::showLine()
{
    // The dot count is reset on every call, because setFigures can change how many lines there
    // are.
    m_dots->setCount(int(m_lines.size()));
    m_dots->setSelected(m_lines.isEmpty() ? 0 : m_index % int(m_lines.size()));
    m_line->setText(shownLine());
}

void PulsePanel::paintEvent(QPaintEvent *)
{
    // A soft glow at the top and a faint sparkle in the corner, under the content.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glow is centred 85% of the way across the top edge, with a radius of 70% of the width,
    // and fades from 8% white to clear. For a 400 px panel that gives a centre at (340, 0) and a
    // radius of 280.
    QRadialGradient glow(QPointF(width() * 0.85, 0), width() * 0.7);
    glow.setColorAt(0, withAlpha(Qt::white, 0.08));
    glow.setColorAt(1, withAlpha(Qt::white, 0));
    p.fillRect(rect(), glow);
    // The sparkle is the text auto_awesome drawn at 120 px in the icon font. Its 170 px box starts
    // 150 px in from the right and bottom, so it runs 20 px past both edges and is cut off there.
    QFont icon(AppTheme::iconFontFamily());
    icon.setPixelSize(120);
    p.setFont(icon);
    p.setPen(withAlpha(Qt::white, 0.08));
    p.drawText(QRectF(width() - 150, height() - 150, 170, 170), Qt::AlignCenter,
               QStringLiteral("auto_awesome"));
}
