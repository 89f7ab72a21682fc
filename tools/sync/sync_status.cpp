/*
 * Produces the text and counts that the status command prints. localReport opens the store
 * read-only and walks the synchronised tables in schema order. For each one it counts the rows,
 * reads last_synced_id from sync_metadata and counts the rows above it, then it lists the five
 * newest sync_log runs. Cloud counts come either straight from PostgreSQL, one count query per
 * table, or from the gateway's status endpoint, keyed by cloud table name either way.
 */
#include "sync_status.h"

#include "cloud_schema.h"
#include "pg_connection.h"

#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"

#include <QFileInfo>
#include <QUrl>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <stdexcept>

namespace sync_status {

namespace {

// Renders a cell for the run listing; nulls and any other kind of value print as -.
std::string text(const Value &v)
{
    if (std::holds_alternative<QString>(v))
        return std::get<QString>(v).toStdString();
    if (std::holds_alternative<std::int64_t>(v))
        return std::to_string(std::get<std::int64_t>(v));
    if (std::holds_alternative<double>(v))
        return std::to_string(std::get<double>(v));
    return "-";
}

// Reads the first cell of the first row as an integer; no row, an empty row or a non-integer cell
// gives 0. A table missing from sync_metadata therefore has last synced id 0, so every row with a
// positive id counts as not yet sent.
std::int64_t number(Executor &db, const QString &sql, const std::vector<Value> &args = {})
{
    const Rows rows = db.rawQuery(sql, args);
    if (rows.empty() || rows.front().empty())
        return 0;
    const Value v = rows.front().cells().front().second;
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

} // namespace

std::string localReport(const QString &storePath)
{
    if (!QFileInfo::exists(storePath))
        throw std::runtime_error("No store at " + storePath.toStdString());
    // Opened in read-only mode, with the executor's caching off.
    SqliteConnection connection(storePath, SqliteConnection::Mode::ReadOnly);
    Executor db(connection, Executor::Caching::Off);
    std::ostringstream out;
    out << "Store: " << storePath.toStdString() << "\n\n";
    out << "table                      rows  last synced id   not yet sent\n";
    for (const cloud_schema::Table &t : cloud_schema::tables()) {
        const QString name = QString::fromStdString(t.local);
        const std::int64_t rows = number(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(name));
        const std::int64_t last = number(
            db, QStringLiteral("SELECT COALESCE(last_synced_id, 0) FROM sync_metadata WHERE table_name = ?"),
            {name});
        // Counts ids above the last synced one: with ids 1 to 120 and last synced id 100, 20 rows
        // are pending.
        const std::int64_t pending =
            number(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id > ?").arg(name), {Value(last)});
        char line[128];
        // The name is padded to 24 columns and the figures are right-aligned under the header. The
        // 128-byte buffer cuts off any longer line.
        std::snprintf(line, sizeof line, "%-24s %6lld %15lld %14lld\n", t.local.c_str(),
                      static_cast<long long>(rows), static_cast<long long>(last),
                      static_cast<long long>(pending));
        out << line;
    }
    // The newest five runs come first, ordered by descending log id.
    const Rows runs =
        db.rawQuery(QStringLiteral("SELECT sync_session_id, sync_type, status, synced_records, "
                                   "total_records, failed_records, started_at, "
                                   "completed_at, error_message FROM sync_log ORDER BY id DESC LIMIT 5"));
    out << "\nLast runs:\n";
    if (runs.empty())
        out << "  none\n";
    for (const Row &run : runs) {
        out << "  " << text(run.value(u"sync_session_id")) << "  " << text(run.value(u"sync_type")) << "  "
            << text(run.value(u"status")) << "  " << text(run.value(u"synced_records")) << '/'
            << text(run.value(u"total_records")) << " records, " << text(run.value(u"failed_records"))
            << " failed, started " << text(run.value(u"started_at")) << ", ended "
            << text(run.value(u"completed_at"));
        // The error text gets its own indented line only when the run recorded one.
        if (!isNull(run.value(u"error_message")))
            out << "\n    " << text(run.value(u"error_message"));
        out << '\n';
    }
    return out.str();
}

std::map<std::string, long long> cloudCountsByDatabase(const std::string &databaseUrl,
                                                       const std::string &tenant)
{
    PgConnection db(databaseUrl);
    std::map<std::string, long long> counts;
    for (const cloud_schema::Table &t : cloud_schema::tables()) {
        // The table name is quoted into the SQL, while the tenant goes in as parameter $1.
        const PgResult r = db.exec("SELECT count(*) FROM " + cloud_schema::quoteIdentifier(t.cloud) +
                                       " WHERE tenant_id = $1",
                                   {tenant});
        // count(*) returns exactly one row, which is read back from its text form.
        counts[t.cloud] = std::stoll(r.text(0, 0));
    }
    return counts;
}

std::map<std::string, long long> cloudCountsByGateway(const std::string &apiUrl, const std::string &apiKey,
                                                      const std::string &tenant)
{
    const QUrl url(QString::fromStdString(apiUrl));
    const QString host = url.host();
    // Loopback is recognised only by these three literal host names.
    const bool loopback = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
                          host == QLatin1String("::1");
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && loopback)))
        throw std::runtime_error(
            "The gateway URL must use https (or http to this machine) so the API key stays "
            "private");
    const std::string origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                   .toString(QUrl::FullyEncoded)
                                   .toStdString();
    std::string path = url.path().toStdString();
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    httplib::Client client(origin);
    // Timeouts are in seconds: 15 to connect and 30 to read the answer.
    client.set_connection_timeout(15);
    client.set_read_timeout(30);
    const httplib::Headers headers = {{"x-api-key", apiKey}, {"Accept", "application/json"}};
    const auto response = client.Post(path + "/api/v1/sync/status", headers,
                                      nlohmann::json({{"tenant_id", tenant}}).dump(), "application/json");
    if (!response)
        throw std::runtime_error("The gateway did not answer: " + httplib::to_string(response.error()));
    // Parsed without exceptions, so a non-JSON body leads to the refusal error below rather than a
    // parse error.
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    // Any status other than 200, or a body without a tables member, is refused. The gateway's
    // error field is added to the message when present.
    if (response->status != 200 || !body.is_object() || !body.contains("tables"))
        throw std::runtime_error(
            "The gateway refused (HTTP " + std::to_string(response->status) +
            "): " + (body.is_object() && body.contains("error") ? body["error"].get<std::string>() : ""));
    std::map<std::string, long long> counts;
    // Each member of tables maps a cloud table name to its count.
    for (const auto &[table, count] : body["tables"].items())
        counts[table] = count.get<long long>();
    return counts;
}

} // namespace sync_status
