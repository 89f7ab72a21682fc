#pragma once

#include "views/ai/ai_screen_parts.h"

class QChartView;

// "/ai_finance": the month's FIFO profit, receivables and payables, a six-month trend, the advisory
// sentences, the 30-day liquidity horizon and this month's purchases by category.
class FinancialIntelligenceScreen final : public ai_parts::AnalysisFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FinancialIntelligenceScreen)

public:
    explicit FinancialIntelligenceScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    QChartView *trendChart() const { return m_chart; }

protected:
    void load() override;

private:
    QChartView *m_chart = nullptr;
};
