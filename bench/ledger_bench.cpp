// Ledger costs on a five-year store against a two-month store, and a sale against the bare SQLite work
// it has to do. Figures are medians over repetitions, compared as ratios measured in the same run.

#include "bare_sale.h"
#include "bench_stores.h"

#include "database/database_helper.h"
#include "models/model_parsing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using bench::History;

namespace {

// Iterations of each no-flush sale run. Each iteration saves one three-line bill of 2 units a
// line, so a run with its 200 warm-up sales takes (2000 + 200) × 2 = 4400 units of each product,
// well inside the million the setup buys.
constexpr int kSaleIterations = 2000;
// Fewer iterations for durable runs, because each of their commits waits for the disk.
constexpr int kDurableSaleIterations = 150;
// Stock reads are much cheaper than sales, so they get many more iterations. The loop cycles
// through every product.
constexpr int kStockIterations = 200000;
// Sales made by the constructor before any timing starts. Their invoice numbers come first, 1 to
// 200.
constexpr int kWarmUpSales = 200;
// Units sold on every bill line. With a selling price of 50 the line total is 100.
constexpr double kLineQuantity = 2.0;

// A three-line bill of the three products with the longest history, each given fresh stock the day
// after the history ends, so any number of sales can follow.
class SaleSetup
{
public:
    // When durable is false, synchronous is turned off on the helper's connection, so commits do
    // not wait for a flush. Durable mode leaves the store's own setting. Both benchmarks make a
    // bench::StoreCopy before constructing this.
    explicit SaleSetup(bool durable)
    {
        DatabaseHelper &db = DatabaseHelper::instance();
        if (!durable)
            db.database().execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // Products are ranked by batch count, and ties go to the lowest id. At most three are
        // taken, so a store with fewer products gives a shorter bill.
        const Rows top =
            db.rawQuery(QStringLiteral("SELECT product_id, COUNT(*) AS batches FROM stock_batches "
                                       "GROUP BY product_id ORDER BY batches DESC, product_id LIMIT 3"));
        // Everything is dated on the day after the last sale: the clearing sale at 7:00, the
        // purchase at 8:00 and the measured bills at noon.
        const QDateTime lastSale =
            asDate(db.rawQuery(QStringLiteral("SELECT MAX(sale_date) AS d FROM sales")).front().value(u"d"));
        const QDateTime day = QDateTime(lastSale.date().addDays(1), QTime(12, 0));
        const std::int64_t vendor =
            asInt(db.rawQuery(QStringLiteral("SELECT MIN(id) AS id FROM vendors")).front().value(u"id"));
        // The buyer is the lowest customer id above 1.
        m_buyer = asInt(db.rawQuery(QStringLiteral("SELECT MIN(id) AS id FROM customers WHERE id > 1"))
                            .front()
                            .value(u"id"));

        // An unpaid purchase whose whole amount stays as its balance.
        PurchaseModel purchase;
        purchase.invoiceNumber = QStringLiteral("BENCH-PUR-1");
        purchase.vendorId = vendor;
        purchase.purchaseDate = QDateTime(day.date(), QTime(8, 0));
        purchase.paymentStatus = QStringLiteral("Unpaid");
        purchase.paymentMethod = QStringLiteral("Cash");
        purchase.createdBy = 1;
        std::vector<PurchaseItemModel> stock;
        for (const Row &row : top) {
            const std::optional<ProductModel> product = db.getProductById(asInt(row.value(u"product_id")));
            PurchaseItemModel item;
            item.productId = *product->id;
            // One million units at rate 1 for each product, so each line costs 1e6 and three lines
            // make a subtotal of 3e6.
            item.quantity = 1e6;
            item.unitQty = 1e6;
            item.kgPerUnit = 1;
            item.unit = product->unit;
            item.purchaseRate = 1;
            item.totalCost = 1e6;
            stock.push_back(item);
            purchase.subtotal += item.totalCost;

            // The bill line priced at the product's default price. At 50 a unit, the total is 2 ×
            // 50 = 100.
            SaleItemModel line;
            line.productId = item.productId;
            line.quantity = kLineQuantity;
            line.unit = product->unit;
            line.sellingRate = product->defaultSellingPrice;
            line.totalAmount = kLineQuantity * line.sellingRate;
            m_lines.push_back(line);
            m_bill.subtotal += line.totalAmount;
            // A label such as "name (120 batches)", printed in the summary.
            m_products.push_back(product->name +
                                 QStringLiteral(" (%1 batches)").arg(asInt(row.value(u"batches"))));
        }
        purchase.totalAmount = purchase.subtotal;
        purchase.balanceAmount = purchase.subtotal;

        // What is left of the old batches is sold first, so every line of the measured sales takes from the
        // fresh batch alone, on either store.
        SaleModel clearing;
        clearing.invoiceNumber = QStringLiteral("BENCH-CLEAR-1");
        clearing.customerId = m_buyer;
        clearing.saleDate = QDateTime(day.date(), QTime(7, 0));
        clearing.paymentStatus = QStringLiteral("Unpaid");
        clearing.paymentMethod = QStringLiteral("Cash");
        clearing.createdBy = 1;
        std::vector<SaleItemModel> rest;
        // For each bill product, a line that sells its whole available stock. Products with
        // nothing left are dropped.
        for (const SaleItemModel &line : m_lines) {
            SaleItemModel all = line;
            all.quantity = db.getAvailableStockQuantity(line.productId);
            all.totalAmount = all.quantity * all.sellingRate;
            if (all.quantity > 0)
                rest.push_back(all);
        }
        // No clearing sale is saved when nothing is left to clear.
        if (!rest.empty())
            db.saveSaleTransaction(clearing, rest);
        // Saved after the clearing sale, so the clearing cannot take anything from the fresh
        // batch.
        db.savePurchaseTransaction(purchase, stock);

        m_bill.customerId = m_buyer;
        m_bill.saleDate = day;
        m_bill.totalAmount = m_bill.subtotal;
        // Half the total, rounded. For a total of 301, 150.5 rounds away from zero to 151 paid,
        // leaving 150 as the balance.
        m_bill.paidAmount = std::round(m_bill.totalAmount / 2);
        m_bill.balanceAmount = m_bill.totalAmount - m_bill.paidAmount;
        // Partial, to match the half payment above.
        m_bill.paymentStatus = QStringLiteral("Partial");
        m_bill.paymentMethod = QStringLiteral("Cash");
        m_bill.createdBy = 1;
        m_bill.createdAt = day;
        m_bill.updatedAt = day;

        // Fills the page cache.
        for (int i = 0; i < kWarmUpSales; ++i)
            sellThroughLedger();
    }

    // Each call takes the next invoice number. The counter is shared with nextInvoice, so ledger
    // and bare sales in one setup never repeat a number.
    void sellThroughLedger()
    {
        m_bill.invoiceNumber = QStringLiteral("BENCH-INV-%1").arg(++m_invoice);
        DatabaseHelper::instance().saveSaleTransaction(m_bill, m_lines);
    }

    // The same numbering as sellThroughLedger, as a std::string for BareSale.
    std::string nextInvoice() { return "BENCH-INV-" + std::to_string(++m_invoice); }
    const SaleModel &bill() const { return m_bill; }
    const std::vector<SaleItemModel> &lines() const { return m_lines; }
    const QStringList &products() const { return m_products; }

private:
    SaleModel m_bill;
    std::vector<SaleItemModel> m_lines;
    QStringList m_products;
    std::int64_t m_buyer = 0;
    int m_invoice = 0;
};

// Products of the measured bill, by store: index 0 is the two-month store and index 1 the
// five-year store. Each repetition's saleThroughLedger overwrites its slot, and printSummary reads
// them.
QStringList g_soldProducts[2];

// Each repetition gets a fresh copy and setup, so the store grows only by that repetition's own
// sales.
void saleThroughLedger(benchmark::State &state, History history, bool durable)
{
    bench::StoreCopy copy(history);
    SaleSetup setup(durable);
    g_soldProducts[history == History::TwoMonths ? 0 : 1] = setup.products();
    for (auto _ : state)
        setup.sellThroughLedger();
}

void bareSale(benchmark::State &state, History history, bool durable)
{
    bench::StoreCopy copy(history);
    SaleSetup setup(durable);
    // The bare sale runs on the same SQLite handle, and so on the same copy and synchronous
    // setting.
    BareSale bare(DatabaseHelper::instance().database().handle(), setup.bill(), setup.lines());
    // Both must write the same rows: compare one ledger sale with one bare sale.
    setup.sellThroughLedger();
    // Takes the invoice number after the ledger sale's. An empty string from the comparison means
    // the two sales wrote the same rows.
    bare.sell(setup.nextInvoice());
    if (const std::string difference =
            BareSale::compareLastTwoSales(DatabaseHelper::instance().database().handle());
        !difference.empty()) {
        // A skipped run is marked as an error, so Recorder drops it and the summary prints "not
        // run" for it.
        state.SkipWithError(difference.c_str());
        return;
    }
    for (auto _ : state)
        bare.sell(setup.nextInvoice());
}

void stockQuantity(benchmark::State &state, History history)
{
    bench::StoreCopy copy(history);
    // One untimed pass over every product warms the cache, then the timed loop visits the products
    // in id order and wraps.
    DatabaseHelper &db = DatabaseHelper::instance();
    std::vector<std::int64_t> products;
    for (const Row &row : db.rawQuery(QStringLiteral("SELECT id FROM products ORDER BY id")))
        products.push_back(asInt(row.value(u"id")));
    for (std::int64_t id : products)
        benchmark::DoNotOptimize(db.getAvailableStockQuantity(id));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.getAvailableStockQuantity(products[next]));
        // Wraps to the start. With three products the ids read go 0, 1, 2, 0.
        next = next + 1 == products.size() ? 0 : next + 1;
    }
}

// Keeps every repetition's wall-clock and CPU time per operation, in seconds, by benchmark name.
class Recorder final : public benchmark::ConsoleReporter
{
public:
    // Both default to -1, the "did not run" value that ratioLine checks.
    struct Times
    {
        double real = -1;
        double cpu = -1;
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Only plain iteration runs that completed are kept, not the aggregate rows that
            // repetitions add. Times are per iteration: 0.4 s over 2000 iterations is 200 µs.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                Samples &samples = m_samples[run.run_name.function_name];
                samples.real.push_back(run.real_accumulated_time / run.iterations);
                samples.cpu.push_back(run.cpu_accumulated_time / run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Medians over the repetitions; negative when the benchmark did not run.
    Times median(const std::string &name) const
    {
        const auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.real.empty())
            return {};
        // The real and cpu vectors are always filled together, so a non-empty real vector means
        // cpu has values too.
        return {middle(it->second.real), middle(it->second.cpu)};
    }

private:
    struct Samples
    {
        std::vector<double> real;
        std::vector<double> cpu;
    };

    // Takes a copy so that sorting leaves the stored samples alone. With four values, the median
    // is the mean of the second and third.
    static double middle(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, Samples> m_samples;
};

std::string micros(double seconds)
{
    char text[32];
    // Seconds to microseconds with one decimal: 0.0002035 s prints as "203.5".
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e6);
    return text;
}

// One line of a comparison: both times (wall clock / CPU, microseconds) and both ratios. Durable commits
// wait for the disk, so their lines are shown but not held to the budget.
void ratioLine(const std::string &what, const Recorder::Times &a, const Recorder::Times &b, bool judged)
{
    // a is the numerator and b the denominator. A missing or zero denominator prints "not run"
    // instead of dividing.
    if (a.real < 0 || b.real <= 0) {
        std::printf("  %-40s not run\n", what.c_str());
        return;
    }
    const double real = a.real / b.real;
    const double cpu = a.cpu / b.cpu;
    // Judged on the larger of the two ratios: 1.2 wall clock with 1.6 CPU is OVER.
    const char *verdict = !judged ? "disk-bound" : std::max(real, cpu) <= 1.5 ? "within 1.5" : "OVER 1.5";
    std::printf("  %-40s %9s / %-9s %9s / %-9s %6.2f %6.2f  %s\n", what.c_str(), micros(a.real).c_str(),
                micros(a.cpu).c_str(), micros(b.real).c_str(), micros(b.cpu).c_str(), real, cpu, verdict);
}

void header(const char *first, const char *second)
{
    // Each time column is 21 wide, matching the "%9s / %-9s" of ratioLine.
    std::printf("  %-40s %-21s %-21s %6s %6s\n", "", first, second, "wall", "cpu");
}

void printSummary(const Recorder &r)
{
    std::printf(
        "\nLedger figures: medians of the repetitions, microseconds per operation as wall clock / CPU "
        "time, and their ratios (SQLite %s). The no-flush figures are held to the budget; durable "
        "ones mostly measure the disk's flushes.\n",
        sqlite3_libversion());
    std::printf("\nFive-year store against two-month store (budget 1.5):\n");
    header("5 years", "2 months");
    // The mode is held as a std::string, so == compares text, not pointers.
    for (const std::string mode : {"no-flush", "durable"})
        ratioLine("saveSaleTransaction, 3 lines, " + mode, r.median("sale/5y/" + mode),
                  r.median("sale/2m/" + mode), mode == "no-flush");
    ratioLine("getAvailableStockQuantity", r.median("stock/5y"), r.median("stock/2m"), true);
    for (const std::string mode : {"no-flush", "durable"})
        ratioLine("bare SQLite sale, " + mode, r.median("bare-sale/5y/" + mode),
                  r.median("bare-sale/2m/" + mode), mode == "no-flush");
    std::printf("\nsaveSaleTransaction against the bare SQLite work of the same sale (aim 1.5):\n");
    header("ledger", "bare");
    for (const std::string mode : {"no-flush", "durable"}) {
        // Within each store, the ledger sale over the bare sale.
        for (const std::string store : {"5y", "2m"})
            ratioLine(store + " store, " + mode, r.median("sale/" + store + "/" + mode),
                      r.median("bare-sale/" + store + "/" + mode), mode == "no-flush");
    }
    for (int i = 0; i < 2; ++i) {
        // Empty when the sale benchmarks were filtered out of the run.
        if (!g_soldProducts[i].isEmpty())
            std::printf("\nProducts sold on the %s store: %s", i == 0 ? "2m" : "5y",
                        qPrintable(g_soldProducts[i].join(QStringLiteral(", "))));
    }
    std::printf("\n");
}

// How SQLite runs the ledger's hot reads on the five-year store: each must search an index, never scan.
void printQueryPlans()
{
    // Opens the five-year store's own file read-only, not a copy.
    const QString path = QDir(bench::storeFolder(History::FiveYears)).filePath(QStringLiteral("business.db"));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // Closed even when opening fails, as SQLite may still have allocated the handle.
        sqlite3_close(db);
        return;
    }
    // Each constant 1 only fills the value's place in the condition.
    const char *queries[] = {
        "SELECT id, remaining_quantity, purchase_rate FROM stock_batches WHERE product_id = 1 AND "
        "remaining_quantity > 0 AND is_active = 1 ORDER BY purchase_date ASC, id ASC",
        "SELECT SUM(remaining_quantity) as total FROM stock_batches WHERE product_id = 1 AND is_active = 1 "
        "AND remaining_quantity <> 0",
        "SELECT SUM(amount) as total_paid FROM payments WHERE reference_type = 'Sale' AND reference_id = 1",
        "SELECT id, original_quantity, remaining_quantity FROM stock_batches WHERE purchase_item_id = 1 "
        "LIMIT 1",
    };
    const char *names[] = {"FIFO walk", "stock total", "payments of a bill", "batch of a purchase line"};
    std::printf("\nQuery plans on the five-year store:\n");
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = std::string("EXPLAIN QUERY PLAN ") + queries[i];
        // A query that fails to prepare is skipped without a message.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("  %-26s %s\n", names[i],
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

void registerBenchmarks()
{
    // Every combination of mode, store and kind gets its own name, which is the key that Recorder
    // and printSummary look up.
    for (const bool durable : {false, true}) {
        const std::string mode = durable ? "durable" : "no-flush";
        const int iterations = durable ? kDurableSaleIterations : kSaleIterations;
        for (const History history : {History::TwoMonths, History::FiveYears}) {
            const std::string store = bench::label(history);
            benchmark::RegisterBenchmark(("sale/" + store + "/" + mode).c_str(), saleThroughLedger, history,
                                         durable)
                ->Iterations(iterations)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("bare-sale/" + store + "/" + mode).c_str(), bareSale, history,
                                         durable)
                ->Iterations(iterations)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        benchmark::RegisterBenchmark((std::string("stock/") + bench::label(history)).c_str(), stockQuantity,
                                     history)
            ->Iterations(kStockIterations)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::takeStoreArguments(argc, argv);

    // Unless asked otherwise: five repetitions, whose medians are the figures, run in random order, so
    // a change in the machine's load falls on both sides of a ratio.
    std::vector<char *> args(argv, argv + argc);
    // Defaults that are added only when no given argument starts with their name.
    std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"};
    for (std::string &option : defaults) {
        // The text before '='. For example, "--benchmark_repetitions=3" on the command line
        // matches and suppresses the default.
        const std::string name = option.substr(0, option.find('='));
        if (std::none_of(args.begin(), args.end(),
                         [&](const char *a) { return std::strncmp(a, name.c_str(), name.size()) == 0; }))
            args.push_back(option.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Initialize removes the flags it knows and lowers count, so anything left over ends the
    // program with 1.
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    // Both stores are made before any benchmark is registered. A failure prints its message and
    // returns 1.
    try {
        bench::ensureStore(History::TwoMonths);
        bench::ensureStore(History::FiveYears);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "ledger_bench: %s\n", e.what());
        return 1;
    }
    registerBenchmarks();
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    printSummary(recorder);
    // Printed after the timings, reading the five-year store directly.
    printQueryPlans();
    benchmark::Shutdown();
    return 0;
}
