// The AI insights on a five-year store against a two-month store: the inventory diagnosis, the risk
// rules, the financial summary, the forecast and the copilot's local answer of each intent. Both stores
// end on 2025-12-31 and the clock is set to that afternoon, so every period holds the same kind of trade
// on both. Work bounded by a period should cost the same on both (budget 1.5); figures over all time
// (receivables, cash, the top buyers) are reported as they are.

#include "bench_report.h"
#include "bench_stores.h"

#include "core/app_paths.h"
#include "core/clock.h"
#include "database/database_helper.h"
#include "services/ai/insights/ai_orchestrator.h"
#include "services/ai/insights/business_risk_service.h"
#include "services/ai/insights/financial_intelligence_service.h"
#include "services/ai/insights/insight_period.h"
#include "services/ai/insights/insight_queries.h"
#include "services/ai/insights/inventory_intelligence_service.h"
#include "services/ai/insights/sales_forecast_service.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using bench::History;

namespace {

struct Case
{
    std::string name;
    std::function<std::size_t()> run; // returns something to count, so nothing is optimised away
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> list = [] {
        std::vector<Case> c = {
            {"inventory",
             [] { return InventoryIntelligenceService::instance().getInventoryIntelligence().size(); }},
            {"risks", [] { return BusinessRiskService::instance().evaluateRisks().size(); }},
            {"finance",
             [] {
                 return FinancialIntelligenceService::instance().getFinancialIntelligence().insights.size();
             }},
            {"forecast", [] { return SalesForecastService::instance().getSalesForecast().trend.size(); }},
        };
        // Their parts, to show which work follows the period and which the history.
        const auto db = [] { return &DatabaseHelper::instance(); };
        const QDateTime now(QDate(2025, 12, 31), QTime(17, 0));
        c.push_back(
            {"part-sold-30d", [=] {
                 return insight_queries::soldQuantitiesSince(*db(), insight_period::daysBack(now, 30)).size();
             }});
        c.push_back(
            {"part-top-products-60d", [=] {
                 return insight_queries::topProductsSince(*db(), insight_period::daysBack(now, 60)).size();
             }});
        c.push_back({"part-trend-past-5-months", [=] {
                         std::size_t n = 0;
                         for (int k = 5; k >= 1; --k)
                             n += insight_queries::wholeMonthFigures(*db(),
                                                                     insight_period::monthKey(now.date(), k))
                                      .sales > 0;
                         return n;
                     }});
        c.push_back({"part-overdue-totals", [=] {
                         return static_cast<std::size_t>(insight_queries::overdueSalesTotals(
                                                             *db(), insight_period::overdueCutOff(now.date()))
                                                             .bills);
                     }});
        c.push_back({"part-receivables-payables", [=] {
                         return static_cast<std::size_t>(insight_queries::receivables(*db()) > 0) +
                                static_cast<std::size_t>(insight_queries::payables(*db()) > 0);
                     }});
        c.push_back({"part-net-cash",
                     [=] { return static_cast<std::size_t>(insight_queries::netCash(*db()) != 0); }});
        const std::pair<const char *, const char *> questions[] = {
            {"copilot-today", "What are my sales today?"},
            {"copilot-margin", "Why did my margin decrease?"},
            {"copilot-profit", "What is my gross profit this month?"},
            {"copilot-overdue", "Which customer payments are overdue?"},
            {"copilot-reorder", "Which products need reordering?"},
            {"copilot-briefing", "What should I focus on today?"},
            {"copilot-overview", "Hello"},
        };
        for (const auto &[name, question] : questions) {
            const QString q = QString::fromUtf8(question);
            c.push_back({name, [q] {
                             return static_cast<std::size_t>(
                                 AiOrchestrator::instance().localAnswer(q).text.size());
                         }});
        }
        return c;
    }();
    return list;
}

// The private copies of the two stores, made once; the application's store is pointed at one of them.
std::map<History, std::unique_ptr<bench::StoreCopy>> g_copies;

void useStore(History history)
{
    auto &copy = g_copies[history];
    if (!copy) {
        copy = std::make_unique<bench::StoreCopy>(history);
    } else {
        DatabaseHelper::resetForTesting();
        app_paths::setSupportDirectoryForTesting(QFileInfo(copy->path()).absolutePath());
        DatabaseHelper::instance().database();
    }
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2025, 12, 31), QTime(17, 0))}; });
}

void run(benchmark::State &state, History history, std::size_t index)
{
    useStore(history);
    std::size_t count = cases()[index].run(); // fills the page cache
    for (auto _ : state)
        benchmark::DoNotOptimize(count = cases()[index].run());
    state.counters["items"] = static_cast<double>(count);
}

void printSummary(const bench::Recorder &r)
{
    std::printf("\nAI insights (medians; SQLite %s): five-year against two-month store\n",
                sqlite3_libversion());
    for (const Case &c : cases())
        bench::printRatio(r, c.name, "insights/" + c.name, 1.5);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::prepare(argc, argv, "insights_bench"))
        return 1;
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        for (std::size_t i = 0; i < cases().size(); ++i)
            benchmark::RegisterBenchmark(
                ("insights/" + cases()[i].name + "/" + bench::label(history)).c_str(), run, history, i)
                ->MinTime(0.2)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    printSummary(recorder);
    benchmark::Shutdown();
    g_copies.clear();
    return 0;
}
