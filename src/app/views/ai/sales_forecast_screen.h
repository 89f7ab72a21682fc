#pragma once

#include "views/ai/ai_screen_parts.h"

class QChartView;

// "/ai_forecast": month-end projection, the daily trend with its five-day projection, and the top
// products and buyers.
class SalesForecastScreen final : public ai_parts::AnalysisFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SalesForecastScreen)

public:
    explicit SalesForecastScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    QChartView *trendChart() const { return m_chart; }
    double valueAxisTop() const { return m_axisTop; }

protected:
    void load() override;

private:
    QChartView *m_chart = nullptr;
    double m_axisTop = 0;
};
