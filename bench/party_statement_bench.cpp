// A party's statement as its details screen opens it, for the busiest buyer and seller of the five-year
// and the two-month store: the controller's load with the first page of lines and of payments, against
// the bare SQL of the same reads (the same statements through the sqlite3 C API on the same connection,
// prepared once, stepping the same rows and reading every column); the payments, read once their tab is
// shown; and the whole screen, built and shown offscreen until its first rows are in the table, against
// the same bare SQL. Later pages start where the
// last one ended, so the last page of the busiest buyer is timed too. Figures are medians over repetitions,
// compared as ratios measured in the same run.

#include "bare_queries.h"
#include "bench_report.h"
#include "bench_stores.h"

#include "controllers/buyer_controller.h"
#include "controllers/party_statement.h"
#include "controllers/seller_controller.h"
#include "core/app_paths.h"
#include "database/database_helper.h"
#include "models/model_parsing.h"
#include "views/buyers/buyer_details_screen.h"
#include "views/sellers/seller_details_screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using bench::BareQueries;
using bench::History;

namespace {

// Passed to MinTime for every registered benchmark; because they use manual time, the seconds
// counted toward it are the ones each iteration reports through SetIterationTime.
constexpr double kMinTime = 0.3;      // seconds per repetition
// Used only by printSummary, which marks each screen operation "within" or "OVER" by comparing its
// median wall time to this.
constexpr double kScreenBudget = 0.3; // seconds to the first rows on screen

// The statements as DatabaseHelper runs them for a buyer; the seller's differ only in their names.
const char *const kCustomer = "SELECT * FROM customers WHERE id = ?1";
// Stands in for kCustomer when the party is a seller; it needs no fill because it has no
// placeholders.
const char *const kVendor = "SELECT * FROM vendors WHERE id = ?1";
// Returns one row: the bill count, the sums of total, paid and balance, and the number of bills
// still owing (SUM of the 0/1 comparison counts them). COALESCE gives zeros rather than NULLs for
// a party with no bills.
const char *const kTotals =
    "SELECT COUNT(*), COALESCE(SUM(total_amount), 0.0), COALESCE(SUM(paid_amount), 0.0), "
    "COALESCE(SUM(balance_amount), 0.0), COALESCE(SUM(balance_amount > 0), 0) FROM {bills} WHERE {party} = "
    "?1";
// Payments are linked to bills only through reference_type and reference_id. SQLite's CROSS JOIN
// keeps the party's bills as the outer loop instead of letting the planner reorder the join.
const char *const kNetPaid = "SELECT COALESCE(SUM(p.amount), 0.0) FROM {bills} b CROSS JOIN payments p "
                             "ON p.reference_type = '{ref}' AND p.reference_id = b.id WHERE b.{party} = ?1";
// The shown name falls back from full name to username to "User <id>". NULLIF turns an empty full
// name into NULL so it is skipped, and the LEFT JOIN keeps entries whose user row is gone.
const char *const kAudit =
    "SELECT a.id, a.created_at, COALESCE(NULLIF(u.full_name, ''), u.username, 'User ' || a.user_id), "
    "a.action, a.module, a.description FROM audit_logs a LEFT JOIN users u ON u.id = a.user_id "
    "WHERE a.reference_type = '{auditRef}' AND a.reference_id = ?1 ORDER BY a.id DESC LIMIT 12";
// The inner query takes the 60 newest bills before joining lines, so the LIMIT counts bills, not
// lines. A bill without lines still yields one row with NULL line columns. The outer ORDER BY
// restores newest-first order after the joins, with lines by id within each bill.
const char *const kLinesPage =
    "SELECT b.id, b.{date}, b.paid_amount, b.balance_amount, b.payment_status, b.total_amount, "
    "l.id, l.product_id, p.name, l.unit_qty, l.kg_per_unit, l.quantity, l.unit, l.{rate}, "
    "l.{lineTotal} FROM (SELECT id, {date}, paid_amount, balance_amount, payment_status, total_amount "
    "FROM {bills} WHERE {party} = ?1 ORDER BY {date} DESC, id DESC LIMIT 60) b "
    "LEFT JOIN {lines} l ON l.{billKey} = b.id LEFT JOIN products p ON p.id = l.product_id "
    "ORDER BY b.{date} DESC, b.id DESC, l.id";
// The newest 150 payments, each carrying its bill's id under the bill-key column name and the
// bill's total.
const char *const kPaymentsPage = "SELECT p.*, b.id AS {billKey}, b.total_amount AS total_amount "
                                  "FROM {bills} b CROSS JOIN payments p ON p.reference_type = '{ref}' "
                                  "AND p.reference_id = b.id WHERE b.{party} = ?1 "
                                  "ORDER BY p.payment_date DESC, p.id DESC LIMIT 150";
// Read only for sellers: their active assigned products, by name.
const char *const kAssigned = "SELECT p.* FROM vendor_products vp JOIN products p ON p.id = vp.product_id "
                              "WHERE vp.vendor_id = ?1 AND p.is_active = 1 ORDER BY p.name";

// Turns a template into the buyer's (sale) or seller's form. For example, "{bills} WHERE {party} =
// ?1" becomes "sales WHERE customer_id = ?1" for a sale and "purchases WHERE vendor_id = ?1"
// otherwise.
std::string fill(std::string sql, bool sale)
{
    const std::vector<std::pair<std::string, std::string>> names =
        sale ? std::vector<std::pair<std::string, std::string>>{{"{bills}", "sales"},
                                                                {"{party}", "customer_id"},
                                                                {"{date}", "sale_date"},
                                                                {"{lines}", "sale_items"},
                                                                {"{billKey}", "sale_id"},
                                                                {"{rate}", "selling_rate"},
                                                                {"{lineTotal}", "total_amount"},
                                                                {"{ref}", "Sale"},
                                                                {"{auditRef}", "Customer"}}
             : std::vector<std::pair<std::string, std::string>>{
                   {"{bills}", "purchases"},      {"{party}", "vendor_id"},     {"{date}", "purchase_date"},
                   {"{lines}", "purchase_items"}, {"{billKey}", "purchase_id"}, {"{rate}", "purchase_rate"},
                   {"{lineTotal}", "total_cost"}, {"{ref}", "Purchase"},        {"{auditRef}", "Vendor"}};
    for (const auto &[from, to] : names) {
        // Every occurrence is replaced. The next search starts just past the inserted text, so
        // text produced by a replacement is never scanned again for the same placeholder.
        for (std::size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size()))
            sql.replace(at, from.size(), to);
    }
    return sql;
}

// The private copies of the two stores, opened once; the application's store is pointed at one of them.
std::map<History, std::unique_ptr<bench::StoreCopy>> g_copies;
// The party with the most bills on each side of one store, plus those bill counts for the counters
// and the summary. It is computed once per store in useStore.
struct Busiest
{
    std::int64_t buyer = 0;
    std::int64_t seller = 0;
    std::int64_t buyerBills = 0;
    std::int64_t sellerBills = 0;
};
std::map<History, Busiest> g_busiest;

// Reads the first cell of the first row as an integer, so the query must return at least one row.
std::int64_t scalar(const QString &sql)
{
    return asInt(DatabaseHelper::instance().rawQuery(sql).front().cells().front().second);
}

// The first call for a store creates its copy. Later calls reset the database helper, point the
// support directory at the copy's folder and then open the database, in that order, so the
// application reads the copy again after another store was in use.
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
    if (!g_busiest.count(history)) {
        Busiest b;
        // Ties on the bill count go to the lowest id, so the same party is picked on every run
        // over the same store.
        b.buyer = scalar(QStringLiteral("SELECT customer_id FROM sales GROUP BY customer_id ORDER BY "
                                        "COUNT(*) DESC, customer_id LIMIT 1"));
        b.seller = scalar(QStringLiteral(
            "SELECT vendor_id FROM purchases GROUP BY vendor_id ORDER BY COUNT(*) DESC, vendor_id LIMIT 1"));
        // The id is written into the SQL text with arg rather than bound.
        b.buyerBills =
            scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_id = %1").arg(b.buyer));
        b.sellerBills =
            scalar(QStringLiteral("SELECT COUNT(*) FROM purchases WHERE vendor_id = %1").arg(b.seller));
        g_busiest[history] = b;
    }
}

// What the screen reads when it opens: the party, the tiles, the newest changes, the first page of lines.
std::vector<std::string> bareOpen(bool sale)
{
    // The order is fixed because kLinesStatement indexes the lines page. The seller-only
    // assigned-products read goes last so that index 3 stays the lines page for both sides.
    std::vector<std::string> sql = {sale ? kCustomer : kVendor, fill(kTotals, sale), fill(kAudit, sale),
                                    fill(kLinesPage, sale)};
    if (!sale)
        sql.push_back(kAssigned);
    return sql;
}
// Index of the lines page in bareOpen and bareAll; runPair compares that statement's row count
// with the count the application returns.
constexpr int kLinesStatement = 3;

// What the Payments tab reads when it is first shown.
std::vector<std::string> barePayments(bool sale)
{
    // Net paid comes first and the payments page second. Appended after bareOpen's four buyer
    // statements, the payments page lands at index 5, which is kLinesStatement + 2.
    return {fill(kNetPaid, sale), fill(kPaymentsPage, sale)};
}

// Everything the buyer screen reads until its Payments tab has been shown, in the order the
// checked indexes assume.
std::vector<std::string> bareAll(bool sale)
{
    std::vector<std::string> sql = bareOpen(sale);
    for (std::string &more : barePayments(sale))
        sql.push_back(std::move(more));
    return sql;
}

// The controller's load and the first page of lines; returns the lines of that page.
std::int64_t openStatement(bool sale, std::int64_t party)
{
    PartyStatement *statement = nullptr;
    // These controllers are static and replaced on every call, so the previous controller is
    // destroyed inside the next timed call. `statement` stays valid after the function returns.
    static std::unique_ptr<BuyerController> buyers;
    static std::unique_ptr<SellerController> sellers;
    if (sale) {
        buyers = std::make_unique<BuyerController>();
        buyers->getBuyer(party);
        statement = &buyers->statement();
    } else {
        sellers = std::make_unique<SellerController>();
        sellers->getSeller(party);
        // The seller load also runs loadSellerPurchases, as the operation's title states.
        sellers->loadSellerPurchases(party);
        statement = &sellers->statement();
    }
    // A nullopt cursor asks for the first page. An empty result is turned into an exception
    // carrying the page error, so a failed read never counts as a run.
    const auto lines = statement->lines(std::nullopt);
    if (!lines)
        throw std::runtime_error(statement->pageError().toStdString());
    return static_cast<std::int64_t>(lines->lines.size());
}

// The statement's load, then the net paid sum and the first page of payments, as the Payments tab reads
// them; returns the payments of that page.
std::int64_t openPayments(bool sale, std::int64_t party)
{
    // A bare PartyStatement without a controller, so no party row is read; the matching bare list
    // in operations() has no customer statement either.
    PartyStatement statement(sale ? BillType::Sale : BillType::Purchase);
    statement.load(party);
    const auto netPaid = statement.netPaid();
    const auto payments = statement.payments(std::nullopt);
    // Either read failing throws, with the statement's page error as the message.
    if (!netPaid || !payments)
        throw std::runtime_error(statement.pageError().toStdString());
    return static_cast<std::int64_t>(payments->size());
}

// The details screen built and shown offscreen (and, with `payments`, its Payments tab chosen); returns
// the rows in its lines table, or in its payments table.
std::int64_t openScreen(bool sale, std::int64_t party, bool payments)
{
    std::unique_ptr<PartyDetailsScreen> screen;
    if (sale)
        screen = std::make_unique<BuyerDetailsScreen>(party);
    else
        screen = std::make_unique<SellerDetailsScreen>(party);
    // A fixed size keeps the layout, and the rows the table can show, the same on every run.
    screen->resize(1280, 800);
    screen->show();
    // One pass over the queued events, after which the lines model's row count must equal the bare
    // lines page, or runPair skips the benchmark.
    QApplication::processEvents();
    if (!payments)
        return screen->linesModel().rowCount();
    // Choosing the tab is what starts the Payments reads; the second pass counts the rows they put
    // in the payments model.
    screen->tabs()->setCurrentIndex(PartyDetailsScreen::Payments);
    QApplication::processEvents();
    return screen->paymentsModel().rowCount();
}

// One timed comparison. `name` keys the samples and benchmark names, `title` labels the summary
// row, `sale` picks buyer or seller, `ours` runs the application's work and returns a row count,
// and `screen` marks the rows judged against kScreenBudget.
struct Operation
{
    std::string name;
    std::string title;
    bool sale;
    std::function<std::int64_t(bool sale, std::int64_t party)> ours;
    std::vector<std::string> bare;
    int checked; // the bare statement whose rows the application shows
    bool screen;
};

const std::vector<Operation> &operations()
{
    using namespace std::placeholders;
    // Built on first use, with the bare SQL already filled. buyer-payments checks index 3, its
    // payments page. The screen entries bind openScreen's third argument, false for the lines
    // table and true for the payments table.
    static const std::vector<Operation> list = {
        {"buyer-statement", "busiest buyer: getBuyer + first lines page", true, openStatement, bareOpen(true),
         kLinesStatement, false},
        {"seller-statement", "busiest seller: getSeller + loadSellerPurchases + first page", false,
         openStatement, bareOpen(false), kLinesStatement, false},
        {"buyer-payments",
         "busiest buyer: statement load + net paid + first payments page",
         true,
         openPayments,
         {fill(kTotals, true), fill(kAudit, true), fill(kNetPaid, true), fill(kPaymentsPage, true)},
         3,
         false},
        {"buyer-screen", "busiest buyer: details screen shown, first rows in the table", true,
         std::bind(openScreen, _1, _2, false), bareOpen(true), kLinesStatement, true},
        {"seller-screen", "busiest seller: details screen shown, first rows in the table", false,
         std::bind(openScreen, _1, _2, false), bareOpen(false), kLinesStatement, true},
        {"buyer-payments-tab", "busiest buyer: screen shown, then its Payments tab", true,
         std::bind(openScreen, _1, _2, true), bareAll(true), kLinesStatement + 2, true},
    };
    return list;
}

// For example ("pair", "buyer-statement", h) gives "pair/buyer-statement/" followed by
// bench::label(h). The "ours" and "bare" forms key g_samples.
std::string benchName(const std::string &kind, const std::string &operation, History history)
{
    return kind + "/" + operation + "/" + bench::label(history);
}

using bench::median;
using bench::Samples;
using bench::timed;

// Times of each run, by benchmark name.
std::map<std::string, Samples> g_samples;

// operator[] would insert an all-zero entry for a store not yet opened; callers run useStore
// first, so the entry is already filled.
std::int64_t partyOf(History history, bool sale)
{
    return sale ? g_busiest[history].buyer : g_busiest[history].seller;
}

// Each iteration runs the application's work and its bare SQL one right after the other, in turns first,
// so a busy spell of the shared machine falls on both; the iteration's time is the application's.
void runPair(benchmark::State &state, History history, std::size_t index)
{
    // Must come first: it makes this store current and fills g_busiest, which partyOf reads.
    useStore(history);
    const Operation &op = operations()[index];
    const std::int64_t party = partyOf(history, op.sale);
    BareQueries bare(op.bare, party);
    // run() yields one figure per statement, indexed like op.bare; `checked` picks the one the
    // application's result must match.
    const std::int64_t expected = bare.run()[static_cast<std::size_t>(op.checked)];
    // An untimed check before timing; a mismatch skips the benchmark rather than timing different
    // work.
    if (op.ours(op.sale, party) != expected) {
        state.SkipWithError("the application and its bare SQL read different lines");
        return;
    }
    // References into a std::map stay valid as other names are inserted later.
    Samples &ours = g_samples[benchName("ours", op.name, history)];
    Samples &plain = g_samples[benchName("bare", op.name, history)];
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (oursFirst) {
            // timed appends the sample and returns its seconds; only the application's seconds
            // become the iteration time, while the bare time is just recorded.
            seconds = timed(ours, [&] { benchmark::DoNotOptimize(op.ours(op.sale, party)); });
            timed(plain, [&] { benchmark::DoNotOptimize(bare.run()); });
        } else {
            timed(plain, [&] { benchmark::DoNotOptimize(bare.run()); });
            seconds = timed(ours, [&] { benchmark::DoNotOptimize(op.ours(op.sale, party)); });
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(seconds);
    }
    // "rows" is the checked statement's row count, the same figure the application returned.
    state.counters["bills"] =
        static_cast<double>(op.sale ? g_busiest[history].buyerBills : g_busiest[history].sellerBills);
    state.counters["rows"] = static_cast<double>(expected);
}

// The busiest buyer's oldest page, reached by its cursor, against its first page: keyset paging keeps
// every page the cost of the first.
void runLastPage(benchmark::State &state, History history)
{
    useStore(history);
    BuyerController controller;
    controller.getBuyer(g_busiest[history].buyer);
    PartyStatement &statement = controller.statement();
    // The sale date 30 places from the oldest, in ascending date-then-id order. The buyer needs at
    // least 31 sales, or the query has no row to read.
    const QString lastDate =
        asString(DatabaseHelper::instance()
                     .rawQuery(QStringLiteral(
                                   "SELECT sale_date FROM sales WHERE customer_id = ? ORDER BY sale_date, id "
                                   "LIMIT 1 OFFSET 30"),
                               {g_busiest[history].buyer})
                     .front()
                     .cells()
                     .front()
                     .second);
    // Pairs that date with the largest id, so under date-then-id descending order every sale of
    // that date sorts after the cursor.
    const BillCursor near{lastDate, std::numeric_limits<std::int64_t>::max()};
    Samples &last = g_samples[benchName("ours", "buyer-last-page", history)];
    Samples &first = g_samples[benchName("ours", "buyer-first-page", history)];
    for (auto _ : state) {
        // The first page is timed in the same iteration, so both pages see the same machine state;
        // only the oldest page's time is reported.
        timed(first, [&] { benchmark::DoNotOptimize(statement.lines(std::nullopt)); });
        state.SetIterationTime(timed(last, [&] { benchmark::DoNotOptimize(statement.lines(near)); }));
    }
}

void registerBenchmarks()
{
    // The two-month store runs first; each benchmark opens its store through useStore.
    for (const History history : {History::TwoMonths, History::FiveYears}) {
        for (std::size_t i = 0; i < operations().size(); ++i) {
            // The bare SQL shares these iterations, so no separate bare benchmark is registered.
            benchmark::RegisterBenchmark(benchName("pair", operations()[i].name, history).c_str(), runPair,
                                         history, i)
                ->MinTime(kMinTime)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(benchName("pages", "buyer-last-page", history).c_str(), runLastPage,
                                     history)
            ->MinTime(kMinTime)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Negative seconds print as "-"; otherwise milliseconds with two decimals, e.g. 0.01234 gives
// "12.34".
std::string millis(double seconds)
{
    if (seconds < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1e3);
    return text;
}

void printSummary()
{
    std::printf("\nParty statement figures: medians over every run, milliseconds as wall clock / CPU "
                "(SQLite %s)\n",
                sqlite3_libversion());
    for (const History history : {History::FiveYears, History::TwoMonths}) {
        const Busiest &b = g_busiest[history];
        std::printf("  %s store: busiest buyer %lld (%lld sales), busiest seller %lld (%lld purchases)\n",
                    bench::label(history), static_cast<long long>(b.buyer),
                    static_cast<long long>(b.buyerBills), static_cast<long long>(b.seller),
                    static_cast<long long>(b.sellerBills));
    }
    std::printf(
        "\nEach against the bare SQL of the same reads, run in turns (screens: first rows within %.0f ms):\n",
        kScreenBudget * 1e3);
    std::printf("  %-62s %-5s %5s %19s %19s %6s %6s\n", "", "store", "runs", "ours", "bare SQL", "wall",
                "cpu");
    for (const Operation &op : operations()) {
        for (const History history : {History::FiveYears, History::TwoMonths}) {
            const Samples &ours = g_samples[benchName("ours", op.name, history)];
            const Samples &bare = g_samples[benchName("bare", op.name, history)];
            // An operation left out of the run, for example by a benchmark filter, has no samples
            // and is printed as not run.
            if (ours.real.empty() || bare.real.empty()) {
                std::printf("  %-62s %-5s not run\n", op.title.c_str(), bench::label(history));
                continue;
            }
            const bool screen = op.screen;
            // Both ratios are ours over bare, so 1.00 means the application took as long as its
            // SQL. Only screen rows get the within/OVER mark.
            std::printf("  %-62s %-5s %5zu %9s / %-7s %9s / %-7s %6.2f %6.2f  %s\n", op.title.c_str(),
                        bench::label(history), ours.real.size(), millis(median(ours.real)).c_str(),
                        millis(median(ours.cpu)).c_str(), millis(median(bare.real)).c_str(),
                        millis(median(bare.cpu)).c_str(), median(ours.real) / median(bare.real),
                        median(ours.cpu) / median(bare.cpu),
                        !screen                              ? ""
                        : median(ours.real) <= kScreenBudget ? "within"
                                                             : "OVER");
        }
    }
    std::printf("\nThe busiest buyer's lines, a page of 60 sales reached by its cursor:\n");
    for (const History history : {History::FiveYears, History::TwoMonths}) {
        std::printf("  %-5s first page %s ms, oldest page %s ms\n", bench::label(history),
                    millis(median(g_samples[benchName("ours", "buyer-first-page", history)].real)).c_str(),
                    millis(median(g_samples[benchName("ours", "buyer-last-page", history)].real)).c_str());
    }

    // Reopens the five-year store, whose busiest buyer supplies the bound id, before the plans are
    // asked for.
    useStore(History::FiveYears);
    sqlite3 *db = DatabaseHelper::instance().database().handle();
    std::printf("\nQuery plans on the five-year store:\n");
    // Only the buyer forms are explained.
    const std::pair<const char *, std::string> plans[] = {{"totals", fill(kTotals, true)},
                                                          {"net paid", fill(kNetPaid, true)},
                                                          {"lines page", fill(kLinesPage, true)},
                                                          {"payments page", fill(kPaymentsPage, true)}};
    for (const auto &[name, sql] : plans) {
        sqlite3_stmt *stmt = nullptr;
        // Prefixing EXPLAIN QUERY PLAN makes each result row one step of SQLite's plan, and column
        // 3 holds its description.
        sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr);
        // Each template uses only ?1, so this binds that one parameter to the busiest buyer.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
            sqlite3_bind_int64(stmt, i, g_busiest[History::FiveYears].buyer);
        std::printf("  %s\n", name);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
    }
    std::printf("\n");
}

} // namespace

// QT_QPA_PLATFORM is only defaulted to offscreen, so a caller can still choose a platform.
int main(int argc, char **argv)
{
    // The screens are built without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any widget or store work; if bench::prepare fails,
    // nothing is registered or run.
    QApplication app(argc, argv);
    if (!bench::prepare(argc, argv, "party_statement_bench"))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    // Reads g_samples filled by the runs above.
    printSummary();
    benchmark::Shutdown();
    // Destroys the store copies while the application object in main still exists, rather than
    // during static destruction after it.
    g_copies.clear();
    return 0;
}
