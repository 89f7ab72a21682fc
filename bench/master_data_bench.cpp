// The loads of the products, buyers and sellers screens and of a product's details, on the five-year and
// the two-month store, each against the bare SQL of the same result: the same statements through the
// sqlite3 C API on the same connection, prepared once, stepping the same rows and reading every column.
// Figures are medians over repetitions, compared as ratios measured in the same run.

#include "bare_queries.h"
#include "bench_report.h"
#include "bench_stores.h"

#include "controllers/buyer_controller.h"
#include "controllers/product_controller.h"
#include "controllers/seller_controller.h"
#include "core/app_paths.h"
#include "database/database_helper.h"
#include "models/model_parsing.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using bench::BareQueries;
using bench::History;

namespace {

// The largest wall-clock ratio of ours to bare that still prints "within".
constexpr double kBudget = 1.5;
constexpr double kMinTime = 0.3; // seconds per repetition

// The statements as DatabaseHelper runs them.
const char *const kActiveProducts = "SELECT id, sku, name, unit, default_selling_price, minimum_stock_level, "
                                    "is_active FROM products WHERE is_active = 1 ORDER BY id";
// Counts active products whose summed remaining stock is at or below their minimum. COALESCE makes
// a product with no batches count as 0, so it is counted whenever its minimum is 0 or more.
const char *const kLowStock =
    "SELECT COUNT(*) AS total FROM (SELECT p.id FROM products p "
    "LEFT JOIN stock_batches b ON b.product_id = p.id AND b.is_active = 1 AND b.remaining_quantity <> 0 "
    "WHERE p.is_active = 1 GROUP BY p.id "
    "HAVING COALESCE(SUM(b.remaining_quantity), 0) <= p.minimum_stock_level)";
// INDEXED BY makes SQLite fail to prepare the statement if idx_stock_batches_value does not exist,
// rather than choose another plan.
const char *const kStockValue = "SELECT SUM(remaining_quantity * purchase_rate) AS total "
                                "FROM stock_batches INDEXED BY idx_stock_batches_value "
                                "WHERE remaining_quantity > 0 AND is_active = 1";
// Every customer, active or not, in id order.
const char *const kAllCustomers = "SELECT id, name, phone, email, is_active FROM customers ORDER BY id";
// Every vendor, active or not, in id order.
const char *const kAllVendors = "SELECT id, name, phone, email, is_active FROM vendors ORDER BY id";
// Sales are summed per customer first and then joined. Customers with no sales still appear, with
// zeros from COALESCE, ordered by name with id breaking ties.
const char *const kBuyersSummary =
    "SELECT t.id, COALESCE(b.total, 0.0), COALESCE(b.paid, 0.0), COALESCE(b.pending, 0.0) FROM customers t "
    "LEFT JOIN (SELECT customer_id AS party_id, SUM(total_amount) AS total, SUM(paid_amount) AS paid, "
    "SUM(balance_amount) AS pending FROM sales GROUP BY customer_id) b ON b.party_id = t.id "
    "ORDER BY t.name, t.id";
// The sellers' counterpart of the buyers summary, summing purchases per vendor.
const char *const kSellersSummary =
    "SELECT t.id, COALESCE(b.total, 0.0), COALESCE(b.paid, 0.0), COALESCE(b.pending, 0.0) FROM vendors t "
    "LEFT JOIN (SELECT vendor_id AS party_id, SUM(total_amount) AS total, SUM(paid_amount) AS paid, "
    "SUM(balance_amount) AS pending FROM purchases GROUP BY vendor_id) b ON b.party_id = t.id "
    "ORDER BY t.name, t.id";
// One parameter, the product id; SUM gives NULL when the product has no live batch.
const char *const kStock = "SELECT SUM(remaining_quantity) as total FROM stock_batches "
                           "WHERE product_id = ? AND is_active = 1 AND remaining_quantity <> 0";
// Aggregates the product's sale lines per customer before joining customers. CROSS JOIN makes
// SQLite keep sale_items as the outer loop, and the index on sales is forced.
const char *const kProductBuyers =
    "SELECT c.id, c.name, c.phone, l.total_quantity, l.average_rate, l.last_date, l.transactions FROM ("
    "SELECT b.customer_id AS party_id, SUM(i.quantity) AS total_quantity, AVG(i.selling_rate) AS "
    "average_rate, MAX(b.sale_date) AS last_date, COUNT(*) AS transactions "
    "FROM sale_items i CROSS JOIN sales b INDEXED BY idx_sales_party_date ON b.id = i.sale_id "
    "WHERE i.product_id = ? GROUP BY b.customer_id) l JOIN customers c ON c.id = l.party_id ORDER BY c.id";
// Both parameters take the product id. The parties are the vendors who supplied it plus those
// listed for it in vendor_products, and UNION removes duplicates. A vendor only listed gets zeros
// and a NULL last date.
const char *const kProductSellers =
    "WITH lines AS (SELECT b.vendor_id AS party_id, SUM(i.quantity) AS total_quantity, "
    "AVG(i.purchase_rate) AS average_rate, MAX(b.purchase_date) AS last_date, COUNT(*) AS transactions "
    "FROM purchase_items i CROSS JOIN purchases b ON b.id = i.purchase_id "
    "WHERE i.product_id = ? GROUP BY b.vendor_id), "
    "parties AS (SELECT party_id FROM lines UNION SELECT vendor_id FROM vendor_products WHERE product_id = "
    "?) "
    "SELECT v.id, v.name, v.phone, COALESCE(l.total_quantity, 0.0), COALESCE(l.average_rate, 0.0), "
    "l.last_date, COALESCE(l.transactions, 0) FROM parties x CROSS JOIN vendors v ON v.id = x.party_id "
    "LEFT JOIN lines l ON l.party_id = v.id ORDER BY v.id";
// The same listing as one join of every purchase of each seller, for comparison only.
const char *const kProductSellersByJoin =
    "SELECT v.id, v.name, v.phone, COALESCE(SUM(pi.quantity), 0.0), COALESCE(AVG(pi.purchase_rate), 0.0), "
    "MAX(p.purchase_date), COUNT(pi.id) FROM vendors v "
    "LEFT JOIN vendor_products vp ON vp.vendor_id = v.id AND vp.product_id = ?1 "
    "LEFT JOIN purchases p ON p.vendor_id = v.id "
    "LEFT JOIN purchase_items pi ON pi.purchase_id = p.id AND pi.product_id = ?1 "
    "WHERE vp.product_id = ?1 OR pi.product_id = ?1 GROUP BY v.id, v.name, v.phone";

// The private copies of the two stores, opened once; the application's store is pointed at one of them.
std::map<History, std::unique_ptr<bench::StoreCopy>> g_copies;
// The product with the most sale lines in each store; ties go to the lowest id, so products 3 and
// 7 with 40 lines each give 3. It is computed once per store.
std::map<History, std::int64_t> g_busiestProduct;

// The first use of a store makes its copy. Later uses reset the helper, point the support
// directory at the copy's folder, and fetch the connection, in that order, before anything is
// timed.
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
    // front() is taken unchecked, so the store must hold at least one sale line.
    if (!g_busiestProduct.count(history)) {
        g_busiestProduct[history] =
            asInt(DatabaseHelper::instance()
                      .rawQuery(QStringLiteral("SELECT product_id FROM sale_items GROUP BY product_id "
                                               "ORDER BY COUNT(*) DESC, product_id LIMIT 1"))
                      .front()
                      .cells()
                      .front()
                      .second);
    }
}

// One load screen: the application call and the bare statements that produce the same result.
struct Operation
{
    // Part of every benchmark name and sample key built by benchName.
    std::string name;
    // The label printed in the summary.
    std::string title;
    // Runs the application's operation; returns the rows it holds afterwards.
    std::function<std::int64_t(std::int64_t productId)> ours;
    // Run in this order by BareQueries, whose run() gives one row count per statement, indexed as
    // here.
    std::vector<const char *> bare;
    // For example, 0 picks kActiveProducts for products and 1 picks the summary statement for
    // buyers.
    int listedStatement; // the bare statement whose rows the application lists
};

const std::vector<Operation> &operations()
{
    // Built once; each lambda's static controller lives for the whole process, so every call after
    // the first reloads an existing controller.
    static const std::vector<Operation> list = {
        {"products",
         "products list: loadProducts (with low-stock count, valuation)",
         [](std::int64_t) {
             static ProductController controller;
             controller.loadProducts();
             return static_cast<std::int64_t>(controller.products().size());
         },
         {kActiveProducts, kLowStock, kStockValue},
         0},
        {"buyers",
         "buyers list: loadBuyers (with summary)",
         [](std::int64_t) {
             static BuyerController controller;
             controller.loadBuyers();
             // The summary's rows are counted, matching the summary statement at index 1.
             return static_cast<std::int64_t>(controller.buyersSummary().rows().size());
         },
         {kAllCustomers, kBuyersSummary},
         1},
        {"sellers",
         "sellers list: loadSellers (with summary)",
         [](std::int64_t) {
             static SellerController controller;
             controller.loadSellers();
             return static_cast<std::int64_t>(controller.sellersSummary().rows().size());
         },
         {kAllVendors, kSellersSummary},
         1},
        {"product-buyers",
         "busiest product: loadProductBuyers",
         [](std::int64_t product) {
             static ProductController controller;
             controller.loadProductBuyers(product);
             // Compared with the rows of kProductBuyers, the statement at index 1.
             return static_cast<std::int64_t>(controller.productBuyers().size());
         },
         {kStock, kProductBuyers},
         1},
        {"product-sellers",
         "busiest product: loadProductSuppliers",
         [](std::int64_t product) {
             static ProductController controller;
             controller.loadProductSuppliers(product);
             return static_cast<std::int64_t>(controller.productSuppliers().size());
         },
         {kStock, kProductSellers},
         1},
    };
    return list;
}

// For example, ("pair", "buyers", history) gives "pair/buyers/<label>".
std::string benchName(const std::string &kind, const std::string &operation, History history)
{
    return kind + "/" + operation + "/" + bench::label(history);
}

using bench::median;
using bench::Samples;
using bench::timed;

// Times of each run, by benchmark name.
std::map<std::string, Samples> g_samples;

// Each iteration runs the application's operation and its bare SQL one right after the other, in turns
// first, so a busy spell of the shared machine falls on both; the iteration's time is the operation's.
void runPair(benchmark::State &state, History history, std::size_t index)
{
    // The store must be switched first, since the busiest product and the bare statements both
    // depend on it.
    useStore(history);
    const std::int64_t product = g_busiestProduct[history];
    const Operation &op = operations()[index];
    // The statements are copied into strings for BareQueries, with the busiest product as the
    // bound id.
    BareQueries bare(std::vector<std::string>(op.bare.begin(), op.bare.end()), product);
    // Once both list the same number of rows, the figures compare the same work.
    const std::int64_t expected = bare.run()[static_cast<std::size_t>(op.listedStatement)];
    if (op.ours(product) != expected) {
        state.SkipWithError("the operation and its bare SQL list different rows");
        return;
    }
    Samples &ours = g_samples[benchName("ours", op.name, history)];
    Samples &plain = g_samples[benchName("bare", op.name, history)];
    // The order flips every iteration, so a slow moment of the machine falls on both sides alike.
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (oursFirst) {
            seconds = timed(ours, [&] { benchmark::DoNotOptimize(op.ours(product)); });
            timed(plain, [&] { benchmark::DoNotOptimize(bare.run()); });
        } else {
            timed(plain, [&] { benchmark::DoNotOptimize(bare.run()); });
            seconds = timed(ours, [&] { benchmark::DoNotOptimize(op.ours(product)); });
        }
        oursFirst = !oursFirst;
        // Only the application's seconds become the iteration time, as set up by UseManualTime().
        state.SetIterationTime(seconds);
    }
    // The agreed row count, shown beside the timing.
    state.counters["rows"] = static_cast<double>(expected);
}

// Times the single-join form of the sellers listing once, for the summary's comparison with the
// aggregated-first statement.
void runJoin(benchmark::State &state, History history)
{
    useStore(history);
    BareQueries join({std::string(kProductSellersByJoin)}, g_busiestProduct[history]);
    Samples &samples = g_samples[benchName("join", "product-sellers", history)];
    for (auto _ : state)
        state.SetIterationTime(timed(samples, [&] { benchmark::DoNotOptimize(join.run()); }));
}

// For each store, one pair benchmark per operation plus one join benchmark.
void registerBenchmarks()
{
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        for (std::size_t i = 0; i < operations().size(); ++i) {
            benchmark::RegisterBenchmark(benchName("pair", operations()[i].name, history).c_str(), runPair,
                                         history, i)
                ->MinTime(kMinTime)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
        // A single iteration gives one join timing per store.
        benchmark::RegisterBenchmark(benchName("join", "product-sellers", history).c_str(), runJoin, history)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Formats seconds as microseconds with one decimal, so 0.0001234 gives "123.4"; a negative value
// prints "-".
std::string micros(double seconds)
{
    if (seconds < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e6);
    return text;
}

// Prints the ratio table, the join comparison, then the query plans of the four grouping
// statements.
void printSummary()
{
    std::printf("\nMaster-data figures: medians over every run, microseconds per load as wall clock / CPU "
                "(SQLite %s)\n",
                sqlite3_libversion());
    std::printf("\nEach load against the bare SQL of the same result, run in turns (budget %.1f):\n",
                kBudget);
    std::printf("  %-62s %-5s %5s %21s %21s %6s %6s\n", "", "store", "runs", "ours", "bare SQL", "wall",
                "cpu");
    for (const Operation &op : operations()) {
        for (const History history : {History::FiveYears, History::TwoMonths}) {
            const Samples &ours = g_samples[benchName("ours", op.name, history)];
            const Samples &bare = g_samples[benchName("bare", op.name, history)];
            // The load is marked "not run" when its pair was skipped or filtered out.
            if (ours.real.empty() || bare.real.empty()) {
                std::printf("  %-62s %-5s not run\n", op.title.c_str(), bench::label(history));
                continue;
            }
            // Ratios of medians; a wall ratio above kBudget prints "OVER".
            const double wall = median(ours.real) / median(bare.real);
            const double cpu = median(ours.cpu) / median(bare.cpu);
            std::printf("  %-62s %-5s %5zu %10s / %-9s %10s / %-9s %6.2f %6.2f  %s\n", op.title.c_str(),
                        bench::label(history), ours.real.size(), micros(median(ours.real)).c_str(),
                        micros(median(ours.cpu)).c_str(), micros(median(bare.real)).c_str(),
                        micros(median(bare.cpu)).c_str(), wall, cpu, wall <= kBudget ? "within" : "OVER");
        }
    }
    std::printf("\nThe sellers of the busiest product as one join of every purchase of each seller:\n");
    for (const History history : {History::FiveYears, History::TwoMonths}) {
        const double join = median(g_samples[benchName("join", "product-sellers", history)].real);
        const double listing = median(g_samples[benchName("bare", "product-sellers", history)].real);
        std::printf("  %-5s join %s, aggregated first %s\n", bench::label(history),
                    bench::duration(join).c_str(), bench::duration(listing).c_str());
    }

    // Points the store back at the five-year copy, whichever store ran last.
    useStore(History::FiveYears);
    sqlite3 *db = DatabaseHelper::instance().database().handle();
    std::printf("\nQuery plans on the five-year store (busiest product: id %lld):\n",
                static_cast<long long>(g_busiestProduct[History::FiveYears]));
    const std::pair<const char *, const char *> plans[] = {{"buyers summary", kBuyersSummary},
                                                           {"sellers summary", kSellersSummary},
                                                           {"buyers of a product", kProductBuyers},
                                                           {"sellers of a product", kProductSellers}};
    for (const auto &[name, sql] : plans) {
        sqlite3_stmt *stmt = nullptr;
        // EXPLAIN QUERY PLAN returns the plan as rows instead of running the statement.
        sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &stmt, nullptr);
        // Every parameter is bound to the busiest product, covering both ? of kProductSellers; the
        // summaries have none.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
            sqlite3_bind_int64(stmt, i, g_busiestProduct[History::FiveYears]);
        std::printf("  %s\n", name);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::prepare(argc, argv, "master_data_bench"))
        return 1;
    registerBenchmarks();
    // Run without a custom reporter; printSummary reads only g_samples.
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    // The store copies are released while the QCoreApplication still exists, not at static
    // destruction after main.
    g_copies.clear();
    return 0;
}
