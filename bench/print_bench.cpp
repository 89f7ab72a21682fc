// The print list on the five-year store against the two-month store: count and page for each filter
// (the list reloads on every filter change and keystroke), a page deep in the list, and the time to make
// the PDF of a bill of sixty lines. Figures are medians over repetitions, compared in the same run.

#include "bench_report.h"
#include "bench_stores.h"

#include "components/app_theme.h"
#include "controllers/print_controller.h"
#include "core/clock.h"
#include "database/database_helper.h"
#include "print/pdf_service.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using bench::History;

namespace {

// One filter on the print list: `apply` sets it on a fresh controller, and `budget` is handed to
// bench::printRatio with that filter's figures.
struct Filter
{
    std::string name;
    std::function<void(PrintController &)> apply;
    double budget;
};

const std::vector<Filter> &filters()
{
    // last-page jumps to the final page. party and product take the 4th and 8th names;
    // QList::value gives an empty string if the list is shorter. General search alone gets the
    // looser budget of 5.0.
    static const std::vector<Filter> list = {
        {"all", [](PrintController &) {}, 1.5},
        {"last-page", [](PrintController &c) { c.setPage(c.pageCount()); }, 1.5},
        {"this-month", [](PrintController &c) { c.setFilterDate(QStringLiteral("This Month")); }, 1.5},
        {"last-month", [](PrintController &c) { c.setFilterDate(QStringLiteral("Last Month")); }, 1.5},
        {"sellers", [](PrintController &c) { c.setFilterType(QStringLiteral("Sellers")); }, 1.5},
        {"pending", [](PrintController &c) { c.setFilterPaymentStatus(QStringLiteral("Pending")); }, 1.5},
        {"party", [](PrintController &c) { c.setFilterParty(c.partyNames().value(3)); }, 1.5},
        {"product", [](PrintController &c) { c.setFilterProduct(c.productNames().value(7)); }, 1.5},
        {"amount-range", [](PrintController &c) { c.setAmountRange(5000.0, 5200.0); }, 1.5},
        {"invoice-search", [](PrintController &c) { c.setSearchInvoice(QStringLiteral("1798")); }, 1.5},
        {"general-search", [](PrintController &c) { c.setSearchGeneral(QStringLiteral("ghee")); }, 5.0},
    };
    return list;
}

// Fixes the controller's "now", so This Month and Last Month select the same bills on every run.
void fixClock()
{
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2025, 12, 31), QTime(17, 0))}; });
}

// Each benchmark works on its own store copy. The filter is applied once before the loop, so only
// loadTransactions is timed, and totalCount is read after the last load.
void listing(benchmark::State &state, History history, std::size_t index)
{
    bench::StoreCopy copy(history);
    fixClock();
    PrintController controller;
    filters()[index].apply(controller);
    for (auto _ : state)
        controller.loadTransactions();
    state.counters["bills"] = static_cast<double>(controller.totalCount());
}

// Sixty lines of 50 each, so the subtotal and total come to 3000. Only generateBillPdf is timed.
void pdf(benchmark::State &state)
{
    PrintBillModel bill;
    bill.type = QStringLiteral("Sale");
    bill.invoiceNumber = QStringLiteral("INV-60");
    bill.date = QDateTime(QDate(2025, 12, 31), QTime(10, 0));
    bill.party = QStringLiteral("Meena Stores");
    for (int i = 1; i <= 60; ++i) {
        PrintBillItem item{i, QStringLiteral("Product number %1").arg(i), 12.5, 4, 0, 0, 50};
        bill.items.push_back(item);
        bill.subtotal += 50;
    }
    bill.totalAmount = bill.subtotal;
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfService::generateBillPdf(bill));
}

// One ratio line per filter in the list's order, then the PDF time on its own.
void printSummary(const bench::Recorder &r)
{
    std::printf(
        "\nPrint list figures (medians; SQLite %s): count + page, five-year against two-month store\n",
        sqlite3_libversion());
    for (const Filter &f : filters())
        bench::printRatio(r, f.name, "list/" + f.name, f.budget);
    std::printf("  %-18s %s\n\n", "pdf, 60 lines", bench::duration(r.median("pdf/60-lines").real).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // Unlike a caller-set value, this always forces offscreen before the GUI application is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!bench::prepare(argc, argv, "print_bench"))
        return 1;
    // Fonts are loaded from the folder next to the executable, once before any benchmark runs, so
    // no PDF timing includes loading them.
    AppTheme::loadFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/../data/bundle"));
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        for (std::size_t i = 0; i < filters().size(); ++i)
            benchmark::RegisterBenchmark(("list/" + filters()[i].name + "/" + bench::label(history)).c_str(),
                                         listing, history, i)
                ->MinTime(0.2)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("pdf/60-lines", pdf)
        ->MinTime(0.5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // The recorder collects every run, so the summary can take medians by benchmark name.
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    printSummary(recorder);
    benchmark::Shutdown();
    return 0;
}
