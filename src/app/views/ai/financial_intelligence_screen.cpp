/*
 * Builds the whole profit and cash view in one pass when load first runs, from a single
 * FinancialIntelligenceData taken from the service; the constructor only names the widget, so
 * nothing beyond the frame exists until then. If the service throws, showFailure reports it and
 * none of the sections are built. The data then fills five money tiles, a monthly sales and profit
 * bar chart, the diagnosis sentences, a 30-day liquidity table and purchase shares per category,
 * and nothing here redraws them later.
 */
#include "views/ai/financial_intelligence_screen.h"

#include "components/app_theme.h"
#include "components/page_header.h"
#include "components/stat_card.h"
#include "format/money.h"
#include "services/ai/insights/financial_intelligence_service.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace ai_parts;

namespace {

QString oneDecimalMargin(double margin)
{
    return formatFixed(margin, 1) + QStringLiteral("% margin");
}

// Shared builder for the five tiles; only the gross profit tile passes a subtitle, its margin
// text.
StatCard *tile(const QString &title, const QString &value, const QString &icon, QColor color, QColor tint,
               QWidget *parent, const QString &subtitle = {})
{
    StatCard::Options o;
    o.icon = icon;
    o.iconColor = color;
    o.iconBackground = tint;
    o.subtitle = subtitle;
    return new StatCard(title, value, o, parent);
}

// Value labels at five even steps of the axis, "₹…k", none at 0.
QCategoryAxis *valueAxis(double top)
{
    // Steps are top × i / 4 for i from 0 to 4; with top 40000 they fall at 0, 10000, 20000, 30000
    // and 40000 and read ₹10k, ₹20k, ₹30k and ₹40k, the zero step blank.
    auto *axis = new QCategoryAxis();
    axis->setRange(0, top);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int i = 0; i <= 4; ++i) {
        const double v = top * i / 4;
        QString text = thousandsLabel(v);
        // thousandsLabel gives nothing at 0, so the zero step gets a single space and is still
        // appended, showing a gap rather than text.
        if (text.isEmpty())
            text = QStringLiteral(" ");
        // Step i gets i zero-width spaces, invisible when drawn, so steps that would print the
        // same text, such as two blank ones, still differ.
        axis->append(text + QString(i, QChar(0x200B)), v); // labels must differ
    }
    axis->setGridLineVisible(true);
    return axis;
}

} // namespace

FinancialIntelligenceScreen::FinancialIntelligenceScreen(Navigate onNavigate, QWidget *parent)
    : AnalysisFrame(QStringLiteral("Profit & Cash Flow Intelligence"), std::move(onNavigate), parent)
{
    setObjectName(QStringLiteral("FinancialIntelligenceScreen"));
}

void FinancialIntelligenceScreen::load()
{
    FinancialIntelligenceData d;
    try {
        d = FinancialIntelligenceService::instance().getFinancialIntelligence();
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Failed to load financial intelligence: "), QString::fromUtf8(e.what()));
        return;
    }
    QWidget *host = content();
    column()->addWidget(
        new PageHeader(QStringLiteral("Profit & Cash Flow Intelligence"),
                       QStringLiteral("Validated FIFO gross profit, liquidity horizons & working "
                                      "capital analytics"),
                       {}, host));
    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(14);
    tiles->addWidget(tile(QStringLiteral("Net Sales"), rupees(d.netSales), QStringLiteral("point_of_sale"),
                          AppTheme::primary(), AppTheme::primarySoft(), host),
                     1);
    tiles->addWidget(tile(QStringLiteral("Gross Profit (FIFO)"), rupees(d.grossProfit),
                          QStringLiteral("trending_up"), AppTheme::success(), AppTheme::successSoft(), host,
                          oneDecimalMargin(d.grossMarginPercentage)),
                     1);
    tiles->addWidget(tile(QStringLiteral("Purchases & Outflows"), rupees(d.purchases),
                          QStringLiteral("shopping_cart"), AppTheme::warningText(), AppTheme::warningSoft(),
                          host),
                     1);
    tiles->addWidget(tile(QStringLiteral("Customer Receivables"), rupees(d.receivables),
                          QStringLiteral("account_balance_wallet"), AppTheme::info(), AppTheme::primarySoft(),
                          host),
                     1);
    tiles->addWidget(tile(QStringLiteral("Vendor Payables"), rupees(d.payables), QStringLiteral("payments"),
                          AppTheme::errorStrong(), AppTheme::errorSoft(), host),
                     1);
    column()->addLayout(tiles);

    // Trend chart.
    QFrame *chartCard = card(host);
    QVBoxLayout *chartColumn =
        titledCard(chartCard, QStringLiteral("Revenue & Gross Profit Trend (6 Months)"));
    auto *sales = new QBarSet(QStringLiteral("Sales"));
    auto *profit = new QBarSet(QStringLiteral("Gross Profit"));
    sales->setColor(AppTheme::primary());
    profit->setColor(AppTheme::success());
    QStringList months;
    // largest is the highest sales or profit across all months and starts at 0, so an empty trend
    // or all-negative months still give axisTop its minimum; with a peak of 32000 the axis top is
    // 1.25 × 32000 = 40000.
    double largest = 0;
    for (const MonthTrendPoint &m : d.monthlyTrend) {
        *sales << m.sales;
        *profit << m.profit;
        months << m.month;
        largest = std::max({largest, m.sales, m.profit});
    }
    auto *series = new QBarSeries();
    series->append(sales);
    series->append(profit);
    auto *chart = new QChart();
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setPlotAreaBackgroundVisible(false);
    // Month captions come in monthlyTrend order and line up with the bar values appended in the
    // same loop.
    auto *x = new QBarCategoryAxis();
    x->append(months);
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QCategoryAxis *y = valueAxis(axisTop(largest));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Kept in m_chart so trendChart can hand the view out; the chart card is its parent.
    m_chart = new QChartView(chart, chartCard);
    m_chart->setObjectName(QStringLiteral("trendChart"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(280);
    chartColumn->addWidget(m_chart);
    column()->addWidget(chartCard);

    // Diagnosis.
    QFrame *diagnosis = card(host);
    diagnosis->setObjectName(QStringLiteral("diagnosis"));
    QVBoxLayout *diagnosisColumn = titledCard(diagnosis, QStringLiteral("AI Financial Diagnosis"));
    // One tinted box per insight sentence; with no insights the card holds only its title.
    for (const QString &s : d.insights)
        diagnosisColumn->addWidget(sentenceBox(s, AppTheme::primarySoft(), AppTheme::primary(), diagnosis));
    column()->addWidget(diagnosis);

    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(16);
    // Liquidity.
    QFrame *liquidity = card(host);
    liquidity->setObjectName(QStringLiteral("liquidity"));
    QVBoxLayout *lc =
        titledCard(liquidity, QStringLiteral("30-Day Liquidity Horizon"),
                   QStringLiteral("Actual cash balance combined with projected 30-day collections "
                                  "and liabilities."));
    // An invalid default colour means the value uses the normal text colour; bold switches both
    // name and value to weight 700.
    const auto row = [&](const QString &name, const QString &value, bool bold = false, QColor color = {}) {
        auto *r = new QHBoxLayout();
        r->addWidget(label(name, 13, bold ? 700 : 400, AppTheme::text(), liquidity));
        r->addStretch(1);
        QLabel *v = label(value, 13, bold ? 700 : 600, color.isValid() ? color : AppTheme::text(), liquidity);
        v->setObjectName(QStringLiteral("liquidityValue"));
        r->addWidget(v);
        lc->addLayout(r);
    };
    row(QStringLiteral("Actual Cash on Hand (In - Out)"), rupees(d.netCash));
    // Expected collections are 85% of receivables, so 20000 owed shows +₹17000; the projected
    // total further down is read from cashProjection30Days, not summed from these rows, so they
    // need not add up to it on screen.
    row(QStringLiteral("Expected Collections (85%)"), QStringLiteral("+") + rupees(0.85 * d.receivables));
    row(QStringLiteral("Vendor Liabilities to Clear"), QStringLiteral("-") + rupees(d.payables));
    auto *divider = new QFrame(liquidity);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::border().name()));
    lc->addWidget(divider);
    // Zero counts as healthy: the projection is green when it is 0 or more and red only when
    // negative.
    row(QStringLiteral("Projected 30-Day Working Capital"), rupees(d.cashProjection30Days), true,
        d.cashProjection30Days >= 0 ? AppTheme::success() : AppTheme::errorStrong());
    lc->addStretch(1);
    bottom->addWidget(liquidity, 1, Qt::AlignTop);

    // Categories.
    QFrame *categories = card(host);
    categories->setObjectName(QStringLiteral("categories"));
    QVBoxLayout *cc = titledCard(categories, QStringLiteral("Purchase Outflows by Category"),
                                 QStringLiteral("Capital allocation across inventory lines this month."));
    // With no categories the message shows and the loop below adds nothing.
    if (d.categorySpending.empty())
        cc->addWidget(label(QStringLiteral("No purchase transactions recorded this month."), 13, 400,
                            AppTheme::mutedText(), categories));
    for (const auto &c : d.categorySpending) {
        // share is the category's part of all purchases, 0 when purchases are zero or negative;
        // 2500 of 10000 gives 0.25, shown as 25% and a bar at 250 of 1000.
        const double share = d.purchases > 0 ? c.totalCost / d.purchases : 0.0;
        auto *r = new QHBoxLayout();
        r->addWidget(label(c.category.isEmpty() ? QStringLiteral("General") : c.category, 13, 600,
                           AppTheme::text(), categories));
        r->addStretch(1);
        r->addWidget(label(rupees(c.totalCost) + QStringLiteral(" (") + formatFixed(share * 100, 0) +
                               QStringLiteral("%)"),
                           13, 400, AppTheme::mutedText(), categories));
        cc->addLayout(r);
        auto *bar = new QProgressBar(categories);
        // The bar runs to 1000 for finer steps than whole percent, and share is clamped to 0..1
        // first so a category cost above the purchase total fills the bar without overflowing it.
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        cc->addWidget(bar);
    }
    cc->addStretch(1);
    bottom->addWidget(categories, 1);
    column()->addLayout(bottom);
    column()->addStretch(1);
    // The content page is shown only after every section is in place.
    showContent();
}
