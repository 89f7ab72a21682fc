// Backfill of the one-year store into PostgreSQL: through ledgerbay-gateway as the sync client sends it
// (rows read in id pages of 50, one JSON batch each), against psql's \copy of the same rows from CSV
// files written beforehand (the bare load).
#include "bench_report.h"
#include "bench_stores.h"

#include "api_keys.h"
#include "cloud_record.h"
#include "cloud_schema.h"
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"
#include "gateway_server.h"
#include "pg_connection.h"
#include "support/postgres_cluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using bench::History;
using json = nlohmann::ordered_json;

// Holds the gateway under test. The destructor stops the server before joining its thread.
struct Cloud
{
    std::string url;
    std::unique_ptr<GatewayServer> server;
    std::thread thread;
    std::string key;
    ~Cloud()
    {
        if (server)
            server->stop();
        if (thread.joinable())
            thread.join();
    }
};

// Shared by main and both benchmark functions. main fills it before any benchmark runs.
std::unique_ptr<Cloud> g_cloud;
const std::string kTenant = "tenant_bench";

QString storePath()
{
    return QDir(bench::storeFolder(History::OneYear)).filePath(QStringLiteral("business.db"));
}

// Truncates every cloud table, so each iteration loads into empty tables.
void emptyCloud()
{
    PgConnection db(g_cloud->url);
    for (const cloud_schema::Table &t : cloud_schema::tables())
        db.exec("TRUNCATE " + cloud_schema::quoteIdentifier(t.cloud));
}

// Sends the one-year store table by table to the gateway's batch endpoint, the way a sync client
// would. The store is opened read-only once, outside the timed loop.
void gatewayBackfill(benchmark::State &state)
{
    SqliteConnection store(storePath(), SqliteConnection::Mode::ReadOnly);
    Executor db(store);
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Only the upload is timed, not the truncation.
        state.PauseTiming();
        emptyCloud();
        rows = 0;
        state.ResumeTiming();
        httplib::Client client("127.0.0.1", g_cloud->server->port());
        client.set_read_timeout(60);
        const httplib::Headers headers = {{"x-api-key", g_cloud->key}};
        for (const cloud_schema::Table &t : cloud_schema::tables()) {
            // Pages by key rather than by offset. Each query takes the next 50 rows whose id
            // exceeds the last id sent. For example, after rows 1 to 50, the next page starts at
            // id > 50.
            const QString page = QStringLiteral("SELECT * FROM %1 WHERE id > ? ORDER BY id LIMIT 50")
                                     .arg(QString::fromStdString(t.local));
            std::int64_t after = 0;
            for (;;) {
                const Rows batch = db.rawQuery(page, {Value(after)});
                if (batch.empty())
                    break;
                json records = json::array();
                for (const Row &row : batch) {
                    records.push_back(cloud_record::fromRow(row, kTenant));
                    // After the batch is built, after holds the last row's id, because rows arrive
                    // in id order.
                    after = std::get<std::int64_t>(row.value(u"id"));
                }
                const json body = {
                    {"tenant_id", kTenant}, {"table", t.cloud}, {"records", std::move(records)}};
                const auto r = client.Post("/api/v1/sync/batch", headers, body.dump(), "application/json");
                // A missing response or any status other than 200 ends the benchmark with an error
                // rather than a time.
                if (!r || r->status != 200) {
                    state.SkipWithError("the gateway refused a batch");
                    return;
                }
                rows += static_cast<std::int64_t>(batch.size());
            }
        }
    }
    // kIsRate divides the count by the measured time, giving rows per second.
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// Writes one CSV field. Integers print in decimal. Doubles use %.17g, so they read back to the
// same value. Strings are quoted, with inner quotes doubled. Any other value prints nothing, which
// PostgreSQL's CSV format reads as NULL.
std::string csvField(const Value &v)
{
    if (std::holds_alternative<std::int64_t>(v))
        return std::to_string(std::get<std::int64_t>(v));
    if (std::holds_alternative<double>(v)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", std::get<double>(v));
        return text;
    }
    if (std::holds_alternative<QString>(v)) {
        std::string s = "\"";
        for (char c : std::get<QString>(v).toStdString()) {
            if (c == '"')
                s += '"';
            s += c;
        }
        return s + '"';
    }
    return {};
}

// Everything before the timed loop, the CSV files and the script, falls outside the measured time.
void psqlCopy(benchmark::State &state)
{
    // The CSV files and the \copy script, made once.
    QTemporaryDir folder;
    SqliteConnection store(storePath(), SqliteConnection::Mode::ReadOnly);
    Executor db(store);
    QString script;
    std::int64_t rows = 0;
    for (const cloud_schema::Table &t : cloud_schema::tables()) {
        const QString file = folder.filePath(QString::fromStdString(t.local) + QStringLiteral(".csv"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the CSV files");
            return;
        }
        // The fields of each CSV line must follow this column list. Each line gets the tenant
        // first, then the row's values in the row's column order, with password_hash skipped.
        std::string columns = "tenant_id, local_id";
        for (const cloud_schema::Column &c : t.columns) {
            if (c.local)
                columns += ", " + cloud_schema::quoteIdentifier(c.name);
        }
        for (const Row &row : db.rawQuery(
                 QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QString::fromStdString(t.local)))) {
            std::string line = kTenant;
            for (const auto &[column, value] : row) {
                if (column == QLatin1String("password_hash"))
                    continue;
                line += ',';
                // is_active is written as true or false, matching whether its JSON value is 1.
                line += column == QLatin1String("is_active")
                            ? (cloud_record::jsonValue(value) == json(1) ? "true" : "false")
                            : csvField(value);
            }
            line += '\n';
            out.write(line.data(), static_cast<qint64>(line.size()));
            ++rows;
        }
        // The script holds one \copy per table. All of them run in one psql process.
        script += QStringLiteral("\\copy %1 (%2) FROM '%3' WITH (FORMAT csv)\n")
                      .arg(QString::fromStdString(t.cloud), QString::fromStdString(columns), file);
    }
    const QString scriptPath = folder.filePath(QStringLiteral("load.sql"));
    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(script.toUtf8()) < 0) {
        state.SkipWithError("cannot write the script");
        return;
    }
    scriptFile.close();
    for (auto _ : state) {
        state.PauseTiming();
        emptyCloud();
        state.ResumeTiming();
        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QString::fromStdString(g_cloud->url), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), scriptPath});
        // Waits up to ten minutes. With ON_ERROR_STOP, the first failing command makes psql exit
        // non-zero, and its stderr becomes the error message.
        if (!psql.waitForFinished(600000) || psql.exitCode() != 0) {
            state.SkipWithError(("psql failed: " + psql.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

} // namespace

// The order matters here. The store arguments are removed, the repetitions default is set, and the
// benchmarks are initialised. Then the one-year store and PostgreSQL must exist, and the gateway
// is started with an API key. Only after all that do both benchmarks run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::takeStoreArguments(argc, argv);
    // A backfill takes tens of seconds: three repetitions unless the arguments say otherwise.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    if (std::none_of(args.begin(), args.end(),
                     [](const char *a) { return std::string(a).rfind("--benchmark_repetitions", 0) == 0; }))
        args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    if (!bench::initialise(count, args.data()))
        return 1;
    bench::ensureStore(History::OneYear);
    if (!PostgresCluster::shared().running()) {
        std::fprintf(stderr, "cloud_backfill_bench: PostgreSQL could not start: %s\n",
                     PostgresCluster::shared().error().toUtf8().constData());
        return 1;
    }
    g_cloud = std::make_unique<Cloud>();
    g_cloud->url = PostgresCluster::shared().createDatabase().toStdString();
    GatewayServer::Options options;
    options.databaseUrl = g_cloud->url;
    // Port 0 lets the server take a free port. gatewayBackfill reads it back through
    // server->port().
    options.port = 0;
    g_cloud->server = std::make_unique<GatewayServer>(options);
    g_cloud->thread = std::thread([server = g_cloud->server.get()] { server->run(); });
    {
        PgConnection db(g_cloud->url);
        g_cloud->key = api_keys::create(db, kTenant, "Bench Shop", "bench@example.com");
    }

    // One iteration is one whole backfill. Each repetition is timed by wall clock, because most of
    // the work happens in the gateway thread or in psql.
    benchmark::RegisterBenchmark("cloud/backfill_gateway/1y", gatewayBackfill)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("cloud/backfill_psql_copy/1y", psqlCopy)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    const double gateway = recorder.median("cloud/backfill_gateway/1y").real;
    const double copy = recorder.median("cloud/backfill_psql_copy/1y").real;
    if (gateway > 0 && copy > 0)
        std::printf(
            "\nBackfill of the one-year store (medians): gateway %.1f s, psql \\copy %.1f s, ratio %.2f "
            "(aim 5)\n\n",
            gateway, copy, gateway / copy);
    benchmark::Shutdown();
    // Stops the gateway and joins its thread before main returns.
    g_cloud.reset();
    return 0;
}
