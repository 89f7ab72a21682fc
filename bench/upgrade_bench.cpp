// Opening a store left by an older version: the one-year store as version 9 left it (no opening payments
// yet, no seller-product links, no sync tables) upgraded to the current schema, against the bare SQL of
// the same upgrade run through the sqlite3 C API on the same copy.

#include "bench_report.h"
#include "bench_stores.h"

#include "database/database_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using bench::History;

namespace {

// Runs a whole semicolon-separated batch and turns any failure into an exception.
// ensureVersionNineStore and bareUpgrade therefore stop at the first failing statement. A null
// error message falls back to generic text.
void exec(sqlite3 *db, const std::string &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied into a std::string before sqlite3_free releases SQLite's buffer on
        // the next line.
        const std::string message = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

// The rewound store lives in a sibling of the one-year folder with "-v9" appended. Both benchmarks
// copy from this folder.
QString versionNineFolder()
{
    return bench::storeFolder(History::OneYear) + QStringLiteral("-v9");
}

// The one-year store taken back to what version 9 wrote.
void ensureVersionNineStore()
{
    const QString target = QDir(versionNineFolder()).filePath(QStringLiteral("business.db"));
    // The final business.db appears only through the rename at the end. A run interrupted earlier
    // leaves just the .tmp file, which is removed and rebuilt next time.
    if (QFileInfo::exists(target))
        return;
    // The one-year store must exist before its business.db is copied below.
    bench::ensureStore(History::OneYear);
    QDir().mkpath(versionNineFolder());
    const QString work = target + QStringLiteral(".tmp");
    QFile::remove(work);
    if (!QFile::copy(QDir(bench::storeFolder(History::OneYear)).filePath(QStringLiteral("business.db")),
                     work))
        throw std::runtime_error("cannot copy the one-year store");
    sqlite3 *db = nullptr;
    sqlite3_open(work.toUtf8().constData(), &db);
    // Removes the rows whose notes are 'Initial payment', drops the tables and indexes listed, and
    // stamps user_version 9. The last three drops use IF EXISTS so a source without those indexes
    // still rewinds. VACUUM comes after COMMIT because SQLite refuses VACUUM inside a transaction;
    // it compacts the file.
    exec(db, "BEGIN;"
             "DELETE FROM payments WHERE notes = 'Initial payment';"
             "DROP TABLE vendor_products; DROP TABLE sync_metadata; DROP TABLE sync_log;"
             "DROP INDEX idx_payments_reference; DROP INDEX idx_stock_batches_fifo; DROP INDEX "
             "idx_stock_batches_stock;"
             "DROP INDEX idx_stock_batches_purchase_item; DROP INDEX idx_stock_batches_value;"
             "DROP INDEX idx_sales_overdue; DROP INDEX idx_sales_period; DROP INDEX idx_purchases_period;"
             "DROP INDEX idx_sale_items_profit;"
             "DROP INDEX IF EXISTS idx_sales_party_totals; DROP INDEX IF EXISTS idx_purchases_party_totals;"
             "DROP INDEX IF EXISTS idx_sales_party_date;"
             "PRAGMA user_version = 9; COMMIT; VACUUM;");
    sqlite3_close(db);
    // Renamed only after the connection is closed, so the target path never names a half-written
    // store.
    QFile::rename(work, target);
}

// The statements the upgrade from 9 must run, as plainly as SQLite takes them.
const char *kBareUpgrade =
    "BEGIN EXCLUSIVE;"
    "CREATE INDEX idx_payments_reference ON payments (reference_type, reference_id);"
    "INSERT INTO payments (reference_type, reference_id, payment_type, amount, payment_method, payment_date, "
    "reference_number, notes, created_by, created_at) SELECT 'Purchase', b.id, 'Paid', b.paid_amount, "
    "b.payment_method, b.purchase_date, NULL, 'Initial payment migrated', b.created_by, b.created_at FROM "
    "purchases b "
    "WHERE b.paid_amount > 0 AND NOT EXISTS (SELECT 1 FROM payments p WHERE p.reference_type = 'Purchase' "
    "AND "
    "p.reference_id = b.id) ORDER BY b.id;"
    "INSERT INTO payments (reference_type, reference_id, payment_type, amount, payment_method, payment_date, "
    "reference_number, notes, created_by, created_at) SELECT 'Sale', b.id, 'Received', b.paid_amount, "
    "b.payment_method, b.sale_date, NULL, 'Initial payment migrated', b.created_by, b.created_at FROM sales "
    "b "
    "WHERE b.paid_amount > 0 AND NOT EXISTS (SELECT 1 FROM payments p WHERE p.reference_type = 'Sale' AND "
    "p.reference_id = b.id) ORDER BY b.id;"
    "CREATE INDEX idx_stock_batches_fifo ON stock_batches (product_id, purchase_date, id) "
    "WHERE remaining_quantity > 0 AND is_active = 1;"
    "CREATE INDEX idx_stock_batches_stock ON stock_batches (product_id, id, remaining_quantity, is_active) "
    "WHERE is_active = 1 AND remaining_quantity <> 0;"
    "CREATE INDEX idx_stock_batches_purchase_item ON stock_batches (purchase_item_id);"
    "CREATE INDEX idx_stock_batches_value ON stock_batches (id, remaining_quantity, purchase_rate) "
    "WHERE remaining_quantity > 0 AND is_active = 1;"
    "CREATE INDEX idx_sales_overdue ON sales (sale_date, balance_amount) WHERE balance_amount > 0;"
    "CREATE INDEX idx_sales_period ON sales (sale_date, id, total_amount);"
    "CREATE INDEX idx_purchases_period ON purchases (purchase_date, id, total_amount);"
    "CREATE INDEX idx_sale_items_profit ON sale_items (sale_id, id, profit);"
    "CREATE INDEX idx_sales_party_totals ON sales (customer_id, id, total_amount, paid_amount, "
    "balance_amount);"
    "CREATE INDEX idx_purchases_party_totals ON purchases "
    "(vendor_id, id, total_amount, paid_amount, balance_amount);"
    "CREATE INDEX idx_sales_party_date ON sales (id, customer_id, sale_date);"
    "PRAGMA user_version = 13;"
    "COMMIT;";

// Opens its own connection to count the payments rows in a finished copy. The result is a double
// because benchmark counters hold doubles. Both benchmarks report it, which shows whether the two
// upgrades produced the same payments.
double payments(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM payments", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const double count = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// Only DatabaseHelper::instance().database() is timed. Making the copy, resetting the helper and
// counting payments in the copy's file all run with the clock paused.
void upgrade(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench::StoreCopy copy(versionNineFolder(), false);
        state.ResumeTiming();
        DatabaseHelper::instance().database();
        state.PauseTiming();
        // The reset happens with the clock paused, so the helper's teardown is not measured and
        // the next database() call starts again.
        DatabaseHelper::resetForTesting();
        state.counters["payments"] = payments(copy.path());
        state.ResumeTiming();
    }
}

// The connection is opened before timing resumes, so the measured time is the SQL batch alone.
// Closing and counting are untimed.
void bareUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench::StoreCopy copy(versionNineFolder(), false);
        sqlite3 *db = nullptr;
        sqlite3_open(copy.path().toUtf8().constData(), &db);
        state.ResumeTiming();
        exec(db, kBareUpgrade);
        state.PauseTiming();
        sqlite3_close(db);
        state.counters["payments"] = payments(copy.path());
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The QCoreApplication is created first, before any Qt file or path call runs.
    QCoreApplication app(argc, argv);
    bench::takeStoreArguments(argc, argv);
    if (!bench::initialise(argc, argv))
        return 1;
    try {
        // If the version-9 store cannot be built, the program exits with code 1 before any
        // benchmark is registered.
        ensureVersionNineStore();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "upgrade_bench: %s\n", e.what());
        return 1;
    }
    // One iteration per run, because each upgrade consumes its copy. Wall-clock time is used
    // because the work is mostly file I/O.
    benchmark::RegisterBenchmark("upgrade-v9/1y", upgrade)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare-upgrade-v9/1y", bareUpgrade)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);

    // The lookups use the names registered above, so any rename must change both places.
    const auto ours = recorder.median("upgrade-v9/1y");
    const auto bare = recorder.median("bare-upgrade-v9/1y");
    std::printf("\nUpgrade figures (medians; SQLite %s)\n", sqlite3_libversion());
    std::printf("  opening the one-year version-9 store   %s\n", bench::duration(ours.real).c_str());
    std::printf("  the bare SQL of the same upgrade       %s\n", bench::duration(bare.real).c_str());
    // The ratio is printed only when both medians are positive, which avoids dividing by zero. For
    // example, 120 ms against 80 ms prints 1.50.
    if (ours.real > 0 && bare.real > 0)
        std::printf("  ratio                                  %.2f\n", ours.real / bare.real);
    benchmark::Shutdown();
    return 0;
}
