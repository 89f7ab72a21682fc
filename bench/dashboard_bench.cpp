// The dashboard's load for "This Month" on a five-year store against a two-month store. Both stores end on
// the same day and the clock is set to it, so "This Month" is the same month of trade on both.
// Figures are medians over repetitions, compared as ratios measured in the same run.

#include "bench_stores.h"

#include "controllers/dashboard_controller.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using bench::History;

namespace {

constexpr int kLoadIterations = 100;
constexpr int kQueryIterations = 200;
const QString kPeriod = QStringLiteral("This Month");

// The stores' last day (bench_stores.cpp), late in the afternoon.
void fixClock()
{
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2025, 12, 31), QTime(17, 0))}; });
}

void loadDashboard(benchmark::State &state, History history)
{
    bench::StoreCopy copy(history);
    fixClock();
    DashboardController controller;
    controller.loadDashboard(kPeriod); // fills the page cache
    for (auto _ : state)
        controller.loadDashboard(kPeriod);
    state.counters["sales"] = controller.salesTotal();
    state.counters["recent"] = static_cast<double>(controller.recentTransactions().size());
    setClockForTesting({});
}

// The store operations of a load one by one, to show where the time goes.
const std::vector<std::pair<std::string, std::function<void()>>> &operations()
{
    static const std::vector<std::pair<std::string, std::function<void()>>> list = [] {
        const DashboardController::PeriodBounds b =
            DashboardController::periodBounds(kPeriod, QDateTime(QDate(2025, 12, 31), QTime(17, 0)));
        auto db = [] { return &DatabaseHelper::instance(); };
        return std::vector<std::pair<std::string, std::function<void()>>>{
            {"sales", [=] { benchmark::DoNotOptimize(db()->getDashboardSales(b.start, b.end)); }},
            {"purchases", [=] { benchmark::DoNotOptimize(db()->getDashboardPurchases(b.start, b.end)); }},
            {"profit", [=] { benchmark::DoNotOptimize(db()->getDashboardProfit(b.start, b.end)); }},
            {"stock-value", [=] { benchmark::DoNotOptimize(db()->getDashboardStockValue()); }},
            {"chart", [=] { benchmark::DoNotOptimize(db()->getDashboardChartData(b.start, b.end)); }},
            {"recent", [=] { benchmark::DoNotOptimize(db()->getDashboardRecentTransactions()); }},
            {"low-stock", [=] { benchmark::DoNotOptimize(db()->getLowStockCount()); }},
            {"overdue", [=] { benchmark::DoNotOptimize(db()->getDashboardOverdueSalesCount()); }},
        };
    }();
    return list;
}

void operation(benchmark::State &state, History history, std::size_t index)
{
    bench::StoreCopy copy(history);
    const auto &run = operations()[index].second;
    run();
    for (auto _ : state)
        run();
}

// Keeps every repetition's time per operation, in seconds, by benchmark name.
class Recorder final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                m_times[run.run_name.function_name].push_back(run.real_accumulated_time / run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median over the repetitions; negative when the benchmark did not run.
    double median(const std::string &name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return -1;
        std::vector<double> times = it->second;
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    // The fastest repetition: the least disturbed by other work on the machine.
    double fastest(const std::string &name) const
    {
        const auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return -1;
        return *std::min_element(it->second.begin(), it->second.end());
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

std::string micros(double seconds)
{
    char text[32];
    if (seconds < 0)
        return "-";
    std::snprintf(text, sizeof text, "%.0f us", seconds * 1e6);
    return text;
}

void ratioLine(const std::string &what, double fiveYears, double twoMonths, double budget)
{
    if (fiveYears < 0 || twoMonths <= 0) {
        std::printf("  %-28s not run\n", what.c_str());
        return;
    }
    const double ratio = fiveYears / twoMonths;
    std::printf("  %-28s 5y %-10s 2m %-10s %5.2f", what.c_str(), micros(fiveYears).c_str(),
                micros(twoMonths).c_str(), ratio);
    if (budget > 0)
        std::printf("  %s %.0f", ratio <= budget ? "within" : "OVER", budget);
    std::printf("\n");
}

void printSummary(const Recorder &r)
{
    std::printf("\nDashboard figures (median of the repetitions; SQLite %s)\n", sqlite3_libversion());
    std::printf("\nloadDashboard(\"This Month\"), five-year store against two-month store (budget 2):\n");
    ratioLine("loadDashboard, median", r.median("load/5y"), r.median("load/2m"), 2);
    ratioLine("loadDashboard, fastest", r.fastest("load/5y"), r.fastest("load/2m"), 2);
    std::printf("\nIts store operations one by one:\n");
    for (const auto &[name, run] : operations())
        ratioLine(name, r.median("op/" + name + "/5y"), r.median("op/" + name + "/2m"), 0);
    std::printf("\n");
}

void registerBenchmarks()
{
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        benchmark::RegisterBenchmark((std::string("load/") + bench::label(history)).c_str(), loadDashboard,
                                     history)
            ->Iterations(kLoadIterations)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        const std::string store = bench::label(history);
        for (std::size_t i = 0; i < operations().size(); ++i) {
            benchmark::RegisterBenchmark(("op/" + operations()[i].first + "/" + store).c_str(), operation,
                                         history, i)
                ->Iterations(kQueryIterations)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::takeStoreArguments(argc, argv);

    // Five repetitions unless asked otherwise, the runs of the two stores interleaved so a busy spell of
    // the machine does not fall on one store only: the figures are the repetitions' medians.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    for (std::string *option : {&repetitions, &interleaving}) {
        const std::string name = option->substr(0, option->find('='));
        if (std::none_of(args.begin(), args.end(),
                         [&](const char *a) { return std::strncmp(a, name.c_str(), name.size()) == 0; }))
            args.push_back(option->data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    try {
        bench::ensureStore(History::TwoMonths);
        bench::ensureStore(History::FiveYears);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "dashboard_bench: %s\n", e.what());
        return 1;
    }
    registerBenchmarks();
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    printSummary(recorder);
    benchmark::Shutdown();
    return 0;
}
