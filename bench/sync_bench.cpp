// A cloud backup run of the two-month store (and the one-year and five-year stores with --with-1y and
// --with-5y) into a local gateway that accepts every batch, against the bare local work of the same run:
// reading every synchronised row in the same pages of 50 and encoding it as the JSON the run sends. The
// run's counters give its peak resident memory and the longest time the event loop went without turning
// (what a window would feel). Also the incremental run of a store already backed up, after 100 new bills
// and 100 payments.

#include "bench_report.h"
#include "bench_stores.h"

#include "core/value_json.h"
#include "database/database_helper.h"
#include "database/sync_bookkeeping.h"
#include "database/sync_journal.h"
#include "format/date_time_text.h"
#include "models/model_parsing.h"
#include "services/sync/neon_sync_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using bench::History;

namespace {

// Answers every complete POST with 200 and {"verified":true}.
class Gateway final : public QObject
{
public:
    // Listens on localhost on a port the system picks, which tests read through port().
    Gateway()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Each connection keeps its own buffer, shared by its lambda, because a request
                // can arrive over several readyRead signals.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    *buffer += socket->readAll();
                    // Nothing is answered until the blank line ending the headers has arrived.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    qsizetype length = 0;
                    // The header name is matched in lower case; mid(15) skips the 15 characters of
                    // "content-length:". Without the header, the body length is taken as 0.
                    for (const QByteArray &line : buffer->left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    // Waits for the whole body. For example, headers ending at 100 with a length
                    // of 30 need 134 bytes in the buffer.
                    if (buffer->size() < end + 4 + length)
                        return;
                    // Drops exactly the answered request, so bytes of a following request stay in
                    // the buffer.
                    buffer->remove(0, end + 4 + length);
                    // Content-Length 17 is the byte length of the JSON body.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 17\r\n\r\n"
                        "{\"verified\":true}");
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// ru_maxrss is the process's peak since it started, in kilobytes on Linux.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs a sync to its end, timing the longest turn of the event loop meanwhile.
SyncProgress runWatched(bool historical, qint64 &longestStall)
{
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    SyncProgress done = QCoro::waitFor(NeonSyncService::instance().startCloudSynchronization(historical));
    ticker.stop();
    return done;
}

// Marks every synchronised row as held by the cloud, as a finished run leaves the store.
void markBackedUp()
{
    // For each synchronised table, records its highest id and row count in the journal and the
    // sync metadata.
    DatabaseHelper &db = DatabaseHelper::instance();
    Executor executor(db.database());
    SyncBookkeeping book(db);
    for (const QString &table : sync_journal::syncedTables()) {
        const Rows rows =
            db.rawQuery(QStringLiteral("SELECT COALESCE(MAX(id), 0) AS m, COUNT(*) AS c FROM %1").arg(table));
        const std::int64_t last = asInt(rows.front().value(u"m"));
        sync_journal::watchUpTo(executor, table, last);
        book.updateSyncMetadata(nowIsoText(), last, asInt(rows.front().value(u"c")), table);
    }
}

// 100 new bills (50 purchases of two lines, 50 sales of one line from them) and 100 payments on open
// sales, each through the store's own transactions.
void addDaysWork()
{
    // Uses the two lowest-id active products, the lowest-id vendor and the lowest-id customer.
    // Each purchase has two lines of 400, so 800 owed; each sale has one line of 2 × 55 = 110,
    // using the first product.
    DatabaseHelper &db = DatabaseHelper::instance();
    const Rows products =
        db.rawQuery(QStringLiteral("SELECT id, unit FROM products WHERE is_active = 1 ORDER BY id LIMIT 2"));
    const std::int64_t vendor =
        asInt(db.rawQuery(QStringLiteral("SELECT MIN(id) AS v FROM vendors")).front().value(u"v"));
    const std::int64_t buyer =
        asInt(db.rawQuery(QStringLiteral("SELECT MIN(id) AS c FROM customers")).front().value(u"c"));
    const QDateTime day(QDate(2025, 12, 31), QTime(10, 0));
    for (int i = 0; i < 50; ++i) {
        PurchaseModel purchase;
        purchase.invoiceNumber = QStringLiteral("SYNC-BENCH-P-%1").arg(i);
        purchase.vendorId = vendor;
        purchase.purchaseDate = day;
        purchase.paymentStatus = QStringLiteral("Unpaid");
        purchase.paymentMethod = QStringLiteral("Cash");
        purchase.createdBy = 1;
        std::vector<PurchaseItemModel> items;
        for (const Row &product : products) {
            PurchaseItemModel item;
            item.productId = asInt(product.value(u"id"));
            item.quantity = 10;
            item.unitQty = 10;
            item.kgPerUnit = 1;
            item.unit = asString(product.value(u"unit"));
            item.purchaseRate = 40;
            item.totalCost = 400;
            items.push_back(item);
            purchase.subtotal += item.totalCost;
        }
        purchase.totalAmount = purchase.subtotal;
        purchase.balanceAmount = purchase.subtotal;
        db.savePurchaseTransaction(purchase, items);

        SaleModel sale;
        sale.invoiceNumber = QStringLiteral("SYNC-BENCH-S-%1").arg(i);
        sale.customerId = buyer;
        sale.saleDate = day;
        sale.paymentStatus = QStringLiteral("Unpaid");
        sale.paymentMethod = QStringLiteral("Cash");
        sale.createdBy = 1;
        SaleItemModel line;
        line.productId = items.front().productId;
        line.quantity = 2;
        line.unit = items.front().unit;
        line.sellingRate = 55;
        line.totalAmount = 110;
        sale.subtotal = sale.totalAmount = sale.balanceAmount = 110;
        db.saveSaleTransaction(sale, {line});
    }
    // Up to 100 sales still owing at least 1 each receive a payment of 1, passed with the bill's
    // total.
    const Rows open = db.rawQuery(
        QStringLiteral("SELECT id, total_amount FROM sales WHERE balance_amount >= 1 ORDER BY id LIMIT 100"));
    for (const Row &bill : open) {
        PaymentModel payment;
        payment.referenceType = QStringLiteral("Sale");
        payment.referenceId = asInt(bill.value(u"id"));
        payment.paymentType = QStringLiteral("Received");
        payment.amount = 1;
        payment.paymentMethod = QStringLiteral("Cash");
        payment.paymentDate = day;
        payment.createdBy = 1;
        db.addPaymentTransaction(payment, asDouble(bill.value(u"total_amount")));
    }
}

// A historical run of the whole store, or with `incremental` the run of a store the cloud already holds
// after a day's work.
void syncRun(benchmark::State &state, History history, bool incremental)
{
    // The gateway and config outlive the loop; each iteration gets a fresh store copy and a reset
    // sync service.
    Gateway gateway;
    NeonSyncConfig config;
    config.apiUrl = QStringLiteral("http://127.0.0.1:%1").arg(gateway.port());
    std::int64_t records = 0;
    qint64 longestStall = 0;
    for (auto _ : state) {
        // Copying the store, resetting the service and the incremental setup are all untimed; only
        // runWatched is measured.
        state.PauseTiming();
        auto copy = std::make_unique<bench::StoreCopy>(history);
        NeonSyncService::resetForTesting();
        NeonSyncService::instance().setConfig(config);
        if (incremental) {
            markBackedUp();
            addDaysWork();
        }
        state.ResumeTiming();
        // Historical for the full run, not historical for the incremental one.
        const SyncProgress done = runWatched(!incremental, longestStall);
        state.PauseTiming();
        // A run that does not end completed is reported with its error, or its message if there is
        // no error.
        if (done.stage != SyncStage::completed)
            state.SkipWithError(done.error.value_or(done.message).toStdString().c_str());
        records = done.recordsSynced;
        // Drops the copy with timing paused, so tearing it down is not counted.
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
    // Peak memory is shown only for the full run; being a process-wide peak, it also covers every
    // benchmark run before it.
    if (!incremental)
        state.counters["peak_rss_mb"] = double(peakRssKb()) / 1024.0;
    state.counters["longest_stall_ms"] = double(longestStall);
}

// The same pages read and encoded, with nothing sent.
void barePages(benchmark::State &state, History history)
{
    // Pages each table by id, 50 rows at a time, from id 0 up, until an empty page.
    std::int64_t records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<bench::StoreCopy>(history);
        state.ResumeTiming();
        DatabaseHelper &db = DatabaseHelper::instance();
        records = 0;
        std::size_t bytes = 0;
        for (const QString &table : sync_journal::syncedTables()) {
            std::int64_t cursor = 0;
            while (true) {
                const Rows rows = db.rawQuery(
                    QStringLiteral("SELECT * FROM %1 WHERE id > ? ORDER BY id LIMIT 50").arg(table),
                    {cursor});
                if (rows.empty())
                    break;
                // Encodes the page as an array of ordered objects keyed by column, the form
                // described for the run.
                nlohmann::ordered_json batch = nlohmann::ordered_json::array();
                for (const Row &row : rows) {
                    nlohmann::ordered_json record = nlohmann::ordered_json::object();
                    for (const auto &[column, value] : row)
                        record[column.toStdString()] = valueToJson(value);
                    batch.push_back(std::move(record));
                }
                // Keeping the dumped size in `bytes` means the encoding has a use.
                bytes += batch.dump().size();
                records += std::int64_t(rows.size());
                // The next page starts after the last id, which must hold a 64-bit integer for
                // std::get to succeed.
                cursor = std::get<std::int64_t>(rows.back().value(u"id"));
            }
        }
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = double(records);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The two-month store always runs; the flags append the one-year and five-year stores in that
    // fixed order.
    std::vector<History> histories = {History::TwoMonths};
    for (const auto &[flag, history] :
         {std::pair{"--with-1y", History::OneYear}, std::pair{"--with-5y", History::FiveYears}}) {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], flag) == 0) {
                histories.push_back(history);
                // Shifts later arguments down over the flag, so later argument parsing never sees
                // it. For example, {prog, --with-5y, --x} becomes {prog, --x} with argc 2.
                std::copy(argv + i + 1, argv + argc, argv + i);
                --argc;
                break;
            }
        }
    }
    bench::takeStoreArguments(argc, argv);
    if (!bench::initialise(argc, argv))
        return 1;
    // Any store that cannot be made ends the program before a benchmark is registered.
    try {
        for (const History history : histories)
            bench::ensureStore(history);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sync_bench: %s\n", e.what());
        return 1;
    }
    for (const History history : histories) {
        const std::string label = bench::label(history);
        // One iteration per benchmark, since each run copies a whole store; the medians are over
        // any repetitions requested.
        benchmark::RegisterBenchmark(("sync/run/" + label).c_str(), syncRun, history, false)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("sync/bare/" + label).c_str(), barePages, history)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("sync/incremental/" + label).c_str(), syncRun, history, true)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    bench::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\nsummary (medians, real time)\n");
    for (const History history : histories) {
        const std::string label = bench::label(history);
        const double run = recorder.median("sync/run/" + label).real;
        const double bare = recorder.median("sync/bare/" + label).real;
        // The ratio is run time over bare time, printed as 0.0 when the bare time is zero.
        std::printf(
            "  %s: run %.0f ms, bare pages %.0f ms, ratio %.1f; incremental run after 100 bills and 100 "
            "payments %.0f ms\n",
            label.c_str(), run * 1000, bare * 1000, bare > 0 ? run / bare : 0.0,
            recorder.median("sync/incremental/" + label).real * 1000);
    }
    benchmark::Shutdown();
    return 0;
}
