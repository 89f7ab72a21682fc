/*
 * Builds the sales forecast page when the frame asks it to load. It takes one SalesForecastData
 * snapshot from the forecast service; if that throws, the frame shows the failure text and nothing
 * else is built. Otherwise it stacks, top to bottom, a header with the target chip, four stat
 * tiles, the method note, the actual-versus-projected trend chart, the advisor sentences, and the
 * top products and top customers cards side by side, then reveals the content. The chart view and
 * its value-axis top are kept in members so the header's accessors can read them after loading.
 */
#include "views/ai/sales_forecast_screen.h"

#include "components/app_theme.h"
#include "components/page_header.h"
#include "components/stat_card.h"
#include "format/money.h"
#include "format/number_text.h"
#include "services/ai/insights/sales_forecast_service.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace ai_parts;

namespace {

// Wraps the StatCard options so each tile is one call. The trend text and its direction are shown
// only as passed, and subtitle and trend default to empty.
StatCard *tile(const QString &title, const QString &value, const QString &icon, QColor color, QColor tint,
               QWidget *parent, const QString &subtitle = {}, const QString &trend = {}, bool up = true)
{
    StatCard::Options o;
    o.icon = icon;
    o.iconColor = color;
    o.iconBackground = tint;
    o.subtitle = subtitle;
    o.trend = trend;
    o.trendUp = up;
    return new StatCard(title, value, o, parent);
}

// Puts five labels on the value axis, at 0, top/4, top/2, 3·top/4 and top. For example, top 40000
// places them at 0, 10000, 20000, 30000 and 40000, each labelled by thousandsLabel.
QCategoryAxis *valueAxis(double top)
{
    auto *axis = new QCategoryAxis();
    axis->setRange(0, top);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = 0; i <= 4; ++i) {
        const double v = top * i / 4;
        QString text = thousandsLabel(v);
        // An empty label is replaced by a space so that every tick still has some visible text.
        if (text.isEmpty())
            text = QStringLiteral(" ");
        // Category labels must differ from one another, so label i gets i zero-width spaces
        // appended. Texts that look the same, such as five spaces when top is 0, still count as
        // five distinct categories.
        axis->append(text + QString(i, QChar(0x200B)), v);
    }
    return axis;
}

// One ranked entry: name and detail stacked on the left, taking the spare width, and the amount on
// the right in the success colour.
QWidget *rankRow(const QString &name, const QString &detail, const QString &amount, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(label(name, 13, 700, AppTheme::text(), row));
    texts->addWidget(label(detail, 12, 400, AppTheme::mutedText(), row));
    layout->addLayout(texts, 1);
    layout->addWidget(label(amount, 13, 700, AppTheme::success(), row));
    return row;
}

} // namespace

SalesForecastScreen::SalesForecastScreen(Navigate onNavigate, QWidget *parent)
    : AnalysisFrame(QStringLiteral("AI Sales Forecast & Trajectory"), std::move(onNavigate), parent)
{
    setObjectName(QStringLiteral("SalesForecastScreen"));
}

void SalesForecastScreen::load()
{
    SalesForecastData d;
    try {
        // On failure the function returns before any widget has been added, so the frame shows
        // only the failure text.
        d = SalesForecastService::instance().getSalesForecast();
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Failed to load sales forecast: "), QString::fromUtf8(e.what()));
        return;
    }
    QWidget *host = content();
    PageHeader::Options header;
    header.trailing = chip(QStringLiteral("Target: ") + rupees(d.monthlyTarget), AppTheme::primary(),
                           AppTheme::primarySoft(), nullptr);
    column()->addWidget(
        new PageHeader(QStringLiteral("AI Sales Forecast & Trajectory"),
                       QStringLiteral("Predictive revenue, trend analytics, seasonal projections, and "
                                      "goal tracking"),
                       header, host));
    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(14);
    // Growth of exactly 0 counts as up and gets a leading "+". A negative figure gets no "+" and
    // keeps its own sign.
    const bool up = d.growthPercentage >= 0;
    tiles->addWidget(
        tile(QStringLiteral("Current Period Sales"), rupees(d.currentMonthSales),
             QStringLiteral("point_of_sale"), AppTheme::primary(), AppTheme::primarySoft(), host, {},
             (up ? QStringLiteral("+") : QString()) + formatFixed(d.growthPercentage, 1) + QLatin1Char('%'),
             up),
        1);
    tiles->addWidget(tile(QStringLiteral("Previous Period Sales"), rupees(d.previousMonthSales),
                          QStringLiteral("history"), AppTheme::info(), AppTheme::primarySoft(), host),
                     1);
    tiles->addWidget(tile(QStringLiteral("Projected Month-End Sales"), rupees(d.projectedMonthEnd),
                          QStringLiteral("insights"), AppTheme::success(), AppTheme::successSoft(), host,
                          QStringLiteral("Estimated (Advisory)")),
                     1);
    // The 80 percent mark chooses the colours: 80.0 shows in success colours and 79.9 in warning
    // colours.
    const bool onTrack = d.targetAchievement >= 80;
    tiles->addWidget(tile(QStringLiteral("Target Achievement"),
                          formatFixed(d.targetAchievement, 1) + QLatin1Char('%'), QStringLiteral("flag"),
                          onTrack ? AppTheme::success() : AppTheme::warningText(),
                          onTrack ? AppTheme::successSoft() : AppTheme::warningSoft(), host,
                          QStringLiteral("Target: ") + rupees(d.monthlyTarget)),
                     1);
    column()->addLayout(tiles);
    QFrame *note = sentenceBox(d.methodNote, AppTheme::primarySoft(), AppTheme::info(), host);
    column()->addWidget(note);

    // The trend: solid actual line with its area, dashed projection.
    QFrame *chartCard = card(host);
    QVBoxLayout *chartColumn = titledCard(chartCard, QStringLiteral("Actual vs Projected Daily Sales Trend"));
    // areaTop repeats the actual points because QAreaSeries takes ownership of a line series as
    // its upper edge. With no lower series, the area fills down to the axis.
    auto *actual = new QLineSeries();
    actual->setName(QStringLiteral("Historical Actual"));
    auto *areaTop = new QLineSeries();
    auto *projected = new QLineSeries();
    projected->setName(QStringLiteral("Future Projection"));
    double largest = 0;
    // The point's index is its x position for both lines, so actual and projection share one date
    // axis. A missing value skips only that line, so a day can have an actual point, a projected
    // point, both or neither. largest is the highest value in either line.
    for (std::size_t i = 0; i < d.trend.size(); ++i) {
        const ForecastPoint &p = d.trend[i];
        if (p.actual) {
            actual->append(static_cast<double>(i), *p.actual);
            areaTop->append(static_cast<double>(i), *p.actual);
            largest = std::max(largest, *p.actual);
        }
        if (p.projected) {
            projected->append(static_cast<double>(i), *p.projected);
            largest = std::max(largest, *p.projected);
        }
    }
    QPen solid(AppTheme::primary(), 2.5);
    actual->setPen(solid);
    actual->setPointsVisible(true);
    QPen dashed(AppTheme::info(), 2.5);
    dashed.setDashPattern({5, 4});
    projected->setPen(dashed);
    projected->setPointsVisible(true);
    auto *area = new QAreaSeries(areaTop);
    QColor tint = AppTheme::primary();
    tint.setAlpha(40);
    area->setBrush(tint);
    area->setPen(Qt::NoPen);
    auto *chart = new QChart();
    chart->addSeries(area);
    chart->addSeries(actual);
    chart->addSeries(projected);
    chart->legend()->setAlignment(Qt::AlignTop);
    // The unnamed area's legend marker is hidden, so the legend lists only the two named lines.
    chart->legend()->markers(area).constFirst()->setVisible(false);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 16, 0));
    chart->setPlotAreaBackgroundVisible(false);
    auto *x = new QCategoryAxis();
    // The range runs from 0 to size−1. An empty trend is treated as size 1, giving 0..0 instead of
    // wrapping the unsigned subtraction.
    x->setRange(0, static_cast<double>(std::max<std::size_t>(d.trend.size(), 1) - 1));
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Only every second date gets a label. For example, 30 points are labelled at 0, 2, …, 28.
    for (std::size_t i = 0; i < d.trend.size(); i += 2)
        x->append(d.trend[i].date, static_cast<double>(i));
    x->setGridLineVisible(false);
    // The computed top is stored so valueAxisTop() reports the same value the axis uses.
    m_axisTop = axisTop(largest);
    QCategoryAxis *y = valueAxis(m_axisTop);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // All three series are attached to both axes, and only after the axes have been added to the
    // chart.
    for (QAbstractSeries *s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    m_chart = new QChartView(chart, chartCard);
    m_chart->setObjectName(QStringLiteral("forecastChart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(280);
    chartColumn->addWidget(m_chart);
    column()->addWidget(chartCard);

    QFrame *advisor = card(host);
    advisor->setObjectName(QStringLiteral("advisor"));
    QVBoxLayout *ac = titledCard(advisor, QStringLiteral("Growth & Opportunity Advisor"));
    for (const QString &s : d.insights)
        ac->addWidget(sentenceBox(s, AppTheme::successSoft(), AppTheme::success(), advisor));
    column()->addWidget(advisor);

    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(16);
    QFrame *products = card(host);
    products->setObjectName(QStringLiteral("topProducts"));
    QVBoxLayout *pc = titledCard(products, QStringLiteral("Top Revenue Drivers (60-Day Velocity)"));
    // An empty list gets a muted placeholder line, and the loop below then adds nothing.
    if (d.topProducts.empty())
        pc->addWidget(label(QStringLiteral("No product sales recorded yet."), 13, 400, AppTheme::mutedText(),
                            products));
    for (const auto &p : d.topProducts)
        pc->addWidget(rankRow(p.name.isEmpty() ? QStringLiteral("Product") : p.name,
                              plainNumberText(p.quantity) + QLatin1Char(' ') +
                                  (p.unit.isEmpty() ? QStringLiteral("PCS") : p.unit.toUpper()) +
                                  QStringLiteral(" sold"),
                              rupees(p.revenue), products));
    // The stretch keeps the rows at the top when one card has fewer rows than the other.
    pc->addStretch(1);
    bottom->addWidget(products, 1);
    QFrame *customers = card(host);
    customers->setObjectName(QStringLiteral("topCustomers"));
    QVBoxLayout *cc = titledCard(customers, QStringLiteral("Top Recurring Customer Accounts"));
    if (d.topCustomers.empty())
        cc->addWidget(label(QStringLiteral("No repeat customer orders recorded yet."), 13, 400,
                            AppTheme::mutedText(), customers));
    for (const auto &c : d.topCustomers)
        cc->addWidget(rankRow(c.name.isEmpty() ? QStringLiteral("Customer") : c.name,
                              QString::number(c.orders) + QStringLiteral(" orders placed"), rupees(c.spend),
                              customers));
    cc->addStretch(1);
    bottom->addWidget(customers, 1);
    column()->addLayout(bottom);
    // A final stretch keeps every section at its natural height at the top of the column.
    column()->addStretch(1);
    showContent();
}
