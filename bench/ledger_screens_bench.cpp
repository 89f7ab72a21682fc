// The payments, sales and stock screens on the five-year store against the two-month store: opening the
// payments ledger and the sales list to their first rows, a search, the last rows of the whole list, and
// the stock list.
// Figures are medians over repetitions, compared in the same run; each opening against its bare SQL is
// timed in turns within one benchmark.

#include "bare_queries.h"
#include "bench_report.h"
#include "bench_stores.h"

#include "controllers/bill_list.h"
#include "controllers/payments_ledger.h"
#include "controllers/report_controller.h"
#include "controllers/stock_controller.h"
#include "core/clock.h"
#include "database/database_helper.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using bench::History;

namespace {

// One screen operation, run on both stores and listed in the summary by its name with its budget.
struct Case
{
    // Shared with bareCases(): pair() finds its Case by matching this name, and it forms the
    // benchmark name "screen/<name>/<label>".
    std::string name;
    // Runs once per iteration; returns the rows the screen holds.
    std::function<std::int64_t()> run;
    // The ratio handed to bench::printRatio for this case; the search cases use 3.0 and the rest
    // 1.5.
    double budget;
};

// The first screenful of a report, or the last when `end`.
std::int64_t reportRows(ReportController &report, bool end = false)
{
    // Reads at most 16 rows, the first 16 or, when `end`, the last 16. With 100 rows and `end`, i
    // runs from 84 to 99; with 10 rows it runs from 0 to 9 either way; with none, nothing is read.
    // It returns the whole row count, not the number read.
    double sink = 0;
    // The count is read once, so both loop bounds and the returned figure agree even for a report
    // that recounts on each call.
    const int count = report.rowCount();
    // The bounds clamp to the row count, so a report shorter than 16 rows is read in full and
    // never indexed below 0 or past its end.
    for (int i = end ? std::max(0, count - 16) : 0; i < (end ? count : std::min(count, 16)); ++i) {
        // Each kind keeps its rows behind a different accessor: profit lines, edit-log entries, or
        // bills for every other kind. Reading a field through the matching one makes the row be
        // fetched.
        switch (report.kind()) {
        case ReportController::Kind::Profit:
            sink += report.lineRow(i).profit;
            break;
        case ReportController::Kind::EditLog:
            sink += static_cast<double>(report.editRow(i).id);
            break;
        default:
            sink += report.billRow(i).totalAmount;
            break;
        }
    }
    // Summing into `sink` and passing it here keeps the compiler from dropping the row reads as
    // unused.
    benchmark::DoNotOptimize(sink);
    return count;
}

// The first screenful of the ledger.
std::int64_t firstRows(PaymentsLedger &ledger)
{
    // The same first-screen read as reportRows, for the ledger; the count returned covers every
    // row, not the 16 read.
    double sink = 0;
    for (int i = 0; i < std::min(ledger.rowCount(), 16); ++i)
        sink += ledger.row(i).amount;
    benchmark::DoNotOptimize(sink);
    return ledger.rowCount();
}

const std::vector<Case> &cases()
{
    // Built once on first call and kept, so indices passed to benchmarks stay valid and the
    // lambdas' own statics persist across calls.
    static const std::vector<Case> list = {
        {"payments-open",
         [] {
             // A fresh ledger each iteration, so construction and load are part of the timed work.
             PaymentsLedger ledger;
             ledger.load();
             return firstRows(ledger);
         },
         1.5},
        // A keystroke on an open ledger: the search counts again and reads the first rows.
        {"payments-search",
         [] {
             // Created on the first call and kept for the rest of the process, so later iterations
             // time only the search change, not the load.
             static PaymentsLedger *ledger = nullptr;
             static bool spaced = false;
             if (!ledger) {
                 ledger = new PaymentsLedger;
                 ledger->load();
             }
             // Flipping between two texts means each call sets a search different from the one
             // before it.
             spaced = !spaced;
             ledger->setSearch(spaced ? QStringLiteral("walk ") : QStringLiteral("walk"));
             return firstRows(*ledger);
         },
         3.0},
        {"payments-channel",
         [] {
             static PaymentsLedger *ledger = nullptr;
             static bool upi = false;
             if (!ledger) {
                 ledger = new PaymentsLedger;
                 ledger->load();
             }
             // Each call switches the channel between the two values, so consecutive calls never
             // set the same one.
             upi = !upi;
             ledger->setChannel(upi ? QStringLiteral("UPI / Online") : QStringLiteral("Cash"));
             return firstRows(*ledger);
         },
         1.5},
        {"payments-end",
         [] {
             PaymentsLedger ledger;
             ledger.load();
             double sink = 0;
             // The last 16 rows: with 500 rows, i runs from 484 to 499.
             for (int i = std::max(0, ledger.rowCount() - 16); i < ledger.rowCount(); ++i)
                 sink += ledger.row(i).amount;
             benchmark::DoNotOptimize(sink);
             return std::int64_t{ledger.rowCount()};
         },
         1.5},
        {"sales-open",
         [] {
             // The list is opened for the "Sale" kind only.
             BillList list(QStringLiteral("Sale"));
             list.load();
             double sink = 0;
             for (int i = 0; i < std::min(list.rowCount(), 16); ++i)
                 sink += list.row(i).totalAmount;
             benchmark::DoNotOptimize(sink);
             return std::int64_t{list.rowCount()};
         },
         1.5},
        {"sales-search",
         [] {
             static BillList *list = nullptr;
             static bool spaced = false;
             if (!list) {
                 list = new BillList(QStringLiteral("Sale"));
                 list->load();
             }
             spaced = !spaced;
             // As with the ledger, alternating two names makes every call a change of search on an
             // already loaded list.
             list->setSearch(spaced ? QStringLiteral("meena") : QStringLiteral("menon"));
             double sink = 0;
             for (int i = 0; i < std::min(list->rowCount(), 16); ++i)
                 sink += list->row(i).totalAmount;
             benchmark::DoNotOptimize(sink);
             return std::int64_t{list->rowCount()};
         },
         3.0},
        {"sales-end",
         [] {
             BillList list(QStringLiteral("Sale"));
             list.load();
             double sink = 0;
             for (int i = std::max(0, list.rowCount() - 16); i < list.rowCount(); ++i)
                 sink += list.row(i).totalAmount;
             benchmark::DoNotOptimize(sink);
             return std::int64_t{list.rowCount()};
         },
         1.5},
        // The reports open on the sales report; the profit report is one click away.
        {"reports-open",
         [] {
             // Opened on whichever kind the controller starts with after load().
             ReportController report;
             report.load();
             return reportRows(report);
         },
         1.5},
        {"reports-profit",
         [] {
             ReportController report;
             report.load();
             // The kind is switched after loading, so the timing includes the first load as well
             // as the switch.
             report.setKind(ReportController::Kind::Profit);
             return reportRows(report);
         },
         1.5},
        {"reports-profit-search",
         [] {
             static ReportController *report = nullptr;
             static bool spaced = false;
             if (!report) {
                 report = new ReportController;
                 report->load();
                 report->setKind(ReportController::Kind::Profit);
             }
             spaced = !spaced;
             report->setSearch(spaced ? QStringLiteral("meena") : QStringLiteral("menon"));
             return reportRows(*report);
         },
         3.0},
        {"reports-profit-end",
         [] {
             ReportController report;
             report.load();
             report.setKind(ReportController::Kind::Profit);
             // `end` reads the last 16 profit lines instead of the first.
             return reportRows(report, true);
         },
         1.5},
        // The longest a window can take: the one in the middle of the profit report, farthest from both ends.
        {"reports-profit-middle",
         [] {
             // Bypasses the controllers: it gets the total from the sums query, then fetches 200
             // rows starting at half of it. With 10000 lines that is rows 5000 to 5199.
             DatabaseHelper &db = DatabaseHelper::instance();
             const std::int64_t count = db.getSoldLineSums({}).count;
             const auto rows = db.getSoldLinesWindow({}, count / 2, 200);
             benchmark::DoNotOptimize(rows.data());
             return count;
         },
         1.5},
        {"sales-middle",
         [] {
             DatabaseHelper &db = DatabaseHelper::instance();
             // The same middle window for sales bills, with an empty filter.
             const std::int64_t count = db.getBillListSums(QStringLiteral("Sale"), {}).count;
             const auto rows = db.getBillListWindow(QStringLiteral("Sale"), {}, count / 2, 200);
             benchmark::DoNotOptimize(rows.data());
             return count;
         },
         1.5},
        {"stock-open",
         [] {
             // Every stock row is loaded; the returned figure is the whole list's size.
             StockController stock;
             stock.loadStocks();
             return static_cast<std::int64_t>(stock.stockRows().size());
         },
         1.5},
    };
    return list;
}

// The bare SQL of each screen's first window of rows (200), as the store runs it.
const std::string kBillWindow =
    "SELECT b.id, b.invoice_number, b.sale_date, pt.name, (SELECT COUNT(*) FROM sale_items i WHERE i.sale_id "
    "= "
    "b.id), b.total_amount, b.paid_amount, b.balance_amount, b.payment_status FROM sales b LEFT JOIN "
    "customers "
    "pt ON pt.id = b.customer_id ORDER BY b.sale_date DESC, b.created_at DESC, b.id DESC LIMIT 200";
// Each entry pairs a case name with the statements BareQueries runs for it; pair() looks the name
// up in cases(), so every name here must also exist there.
const std::vector<std::pair<std::string, std::vector<std::string>>> &bareCases()
{
    static const std::vector<std::pair<std::string, std::vector<std::string>>> list = {
        {"payments-open",
         {"SELECT p.id, p.reference_type, p.reference_id, p.payment_type, p.amount, p.payment_method, "
          "p.payment_date, p.reference_number, CASE p.reference_type WHEN 'Sale' THEN c.name WHEN 'Purchase' "
          "THEN v.name ELSE 'Direct' END, CASE p.reference_type WHEN 'Sale' THEN s.invoice_number WHEN "
          "'Purchase' THEN pu.invoice_number ELSE p.reference_type || '-' || p.reference_id END FROM "
          "payments p "
          "LEFT JOIN sales s ON p.reference_type = 'Sale' AND s.id = p.reference_id LEFT JOIN customers c ON "
          "c.id = s.customer_id LEFT JOIN purchases pu ON p.reference_type = 'Purchase' AND pu.id = "
          "p.reference_id LEFT JOIN vendors v ON v.id = pu.vendor_id ORDER BY p.payment_date DESC, p.id DESC "
          "LIMIT 200"}},
        {"sales-open", {kBillWindow}},
        {"reports-open", {kBillWindow}},
        {"reports-profit",
         {"SELECT i.id, s.invoice_number, s.sale_date, c.name, p.name, i.quantity, i.unit, i.total_amount, "
          "i.total_cost, i.profit FROM sales s CROSS JOIN sale_items i ON i.sale_id = s.id LEFT JOIN "
          "customers c "
          "ON "
          "c.id = s.customer_id LEFT JOIN products p ON p.id = i.product_id ORDER BY s.sale_date DESC, s.id "
          "DESC, i.id LIMIT 200"}},
        {"stock-open",
         {"SELECT p.id, p.name, p.unit, p.default_selling_price, p.minimum_stock_level, "
          "COALESCE(SUM(b.remaining_quantity), 0), COALESCE(SUM(b.remaining_quantity * b.purchase_rate), 0) "
          "FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id AND b.is_active = 1 AND "
          "b.remaining_quantity <> 0 WHERE p.is_active = 1 GROUP BY p.id"}},
    };
    return list;
}

// Samples keyed "screen/<name>" and "bare/<name>". pair() keeps references into this map, which
// std::map keeps valid as other keys are added.
std::map<std::string, bench::Samples> g_turns;

// Each iteration opens the screen and runs its bare SQL one right after the other, in turns first, so a
// slow spell of the shared machine falls on both; the iteration's time is the screen's.
void pair(benchmark::State &state, std::size_t index)
{
    // A five-year store copy for this benchmark only; it is dropped when the function returns.
    bench::StoreCopy copy(History::FiveYears);
    // The clock is fixed to one reading, so screens that depend on today's date see the same day
    // on every run.
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2025, 12, 31), QTime(17, 0))}; });
    const auto &[name, sql] = bareCases()[index];
    const auto opened =
        std::find_if(cases().begin(), cases().end(), [&](const Case &c) { return c.name == name; });
    // None of these statements has a parameter.
    bench::BareQueries queries(sql, 0);
    bench::Samples &ours = g_turns["screen/" + name];
    bench::Samples &plain = g_turns["bare/" + name];
    // Which of the two runs first flips every iteration, so neither side always runs warm or cold.
    bool screenFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (screenFirst) {
            // timed records the run in the given samples and returns its seconds; only the
            // screen's seconds become the iteration time.
            seconds = bench::timed(ours, [&] { benchmark::DoNotOptimize(opened->run()); });
            bench::timed(plain, [&] { benchmark::DoNotOptimize(queries.run()); });
        } else {
            bench::timed(plain, [&] { benchmark::DoNotOptimize(queries.run()); });
            seconds = bench::timed(ours, [&] { benchmark::DoNotOptimize(opened->run()); });
        }
        screenFirst = !screenFirst;
        // Pairs with UseManualTime() in main: the bare SQL's time is recorded but never reported
        // as the benchmark's own.
        state.SetIterationTime(seconds);
    }
}

// Times one case on the given store with the clock fixed; the row count from the last iteration is
// reported as a counter.
void screen(benchmark::State &state, History history, std::size_t index)
{
    bench::StoreCopy copy(history);
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2025, 12, 31), QTime(17, 0))}; });
    std::int64_t rows = 0;
    for (auto _ : state)
        rows = cases()[index].run();
    state.counters["rows"] = static_cast<double>(rows);
}

// Prints the per-case store comparison from the recorder, then the screen-against-bare ratios from
// g_turns.
void printSummary(const bench::Recorder &r)
{
    std::printf("\nPayments and stock screens (medians; SQLite %s): five-year against two-month store\n",
                sqlite3_libversion());
    for (const Case &c : cases())
        bench::printRatio(r, c.name, "screen/" + c.name, c.budget);
    std::printf("\nOpening against the bare SQL of the first window, five-year store, run in turns "
                "(medians of every run, wall clock / CPU; budget 2)\n");
    for (const auto &[name, sql] : bareCases()) {
        const bench::Samples &ours = g_turns["screen/" + name];
        const bench::Samples &plain = g_turns["bare/" + name];
        // A pair that did not run, such as one left out by --benchmark_filter, has no samples and
        // is left out.
        if (ours.real.empty() || plain.real.empty())
            continue;
        // Median ratios: a 3 ms screen against a 1.5 ms bare query gives 2.00, which still prints
        // "within"; anything above 2 prints "OVER".
        const double wall = bench::median(ours.real) / bench::median(plain.real);
        const double cpu = bench::median(ours.cpu) / bench::median(plain.cpu);
        std::printf("  %-22s %5zu runs  %s / %s against %s / %s  %6.2f %6.2f  %s\n", name.c_str(),
                    ours.real.size(), bench::duration(bench::median(ours.real)).c_str(),
                    bench::duration(bench::median(ours.cpu)).c_str(),
                    bench::duration(bench::median(plain.real)).c_str(),
                    bench::duration(bench::median(plain.cpu)).c_str(), wall, cpu,
                    wall <= 2.0 ? "within" : "OVER");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Created before any Qt object used by the controllers and kept for the whole run.
    QCoreApplication app(argc, argv);
    // A false return ends the program with status 1 before anything is registered.
    if (!bench::prepare(argc, argv, "ledger_screens_bench"))
        return 1;
    // Every case is registered on both stores, named "screen/<case>/<label>"; the summary compares
    // those two.
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        for (std::size_t i = 0; i < cases().size(); ++i)
            benchmark::RegisterBenchmark(("screen/" + cases()[i].name + "/" + bench::label(history)).c_str(),
                                         screen, history, i)
                ->MinTime(0.2)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
    // The pairs run on the five-year store only, hence the fixed "/5y" suffix.
    for (std::size_t i = 0; i < bareCases().size(); ++i)
        benchmark::RegisterBenchmark(("pair/" + bareCases()[i].first + "/5y").c_str(), pair, i)
            ->MinTime(0.2)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    // Passed to RunSpecifiedBenchmarks so printSummary can read every result from it afterwards.
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    printSummary(recorder);
    benchmark::Shutdown();
    return 0;
}
