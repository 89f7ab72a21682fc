/*
 * Uploads table records and deletions to a cloud database and asks it to check a tenant's totals,
 * using one of two transports. Direct mode applies when the API address contains the configured
 * domain, ends in a `sql` segment, or a connection string is set. In direct mode, SQL statements
 * are built here and posted as JSON to an SQL-over-HTTP endpoint, with the connection string in a
 * header. Otherwise the records go as JSON to the gateway's batch and reconcile paths, with an
 * optional API key. Every call first checks `transportProblem`, and failures come back as JSON
 * replies with success false.
 */
#include "services/sync/neon_sync_client.h"

#include "core/app_config.h"
#include "format/date_time_text.h"

#include <stdexcept>

namespace {

using Json = NeonSyncClient::Json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

QString bodyText(const QByteArray &body)
{
    return QString::fromUtf8(body);
}

bool lastSegmentIsSql(const QString &url)
{
    const QUrl parsed(url);
    QString path = parsed.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.section(QLatin1Char('/'), -1) == QLatin1String("sql");
}

// Only these literal loopback names count; any other address of this machine is treated as remote.
bool isThisMachine(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

// Parses without throwing. The final false makes malformed text a discarded value, which callers
// reject as not an object.
Json dump(const net::HttpResult &result)
{
    return Json::parse(result.body.constData(), result.body.constData() + result.body.size(), nullptr, false);
}

// The time when a record brings none, as the store writes times.
Json nowText()
{
    return utf8(nowIsoText());
}

// A present, non-null value is kept as it is; only missing or null times are set to now.
void stampIfMissing(Json &record, const char *column)
{
    if (!record.contains(column) || record[column].is_null())
        record[column] = nowText();
}

} // namespace

// A blank API address leaves the struct's default. An unset key means no key header is sent, and
// an unset connection string no longer forces direct mode on its own.
NeonSyncConfig NeonSyncConfig::fromAppConfig()
{
    NeonSyncConfig config;
    if (const auto url = AppConfig::cloudSyncApiUrl(); url && !url->trimmed().isEmpty())
        config.apiUrl = url->trimmed();
    config.apiKey = AppConfig::cloudSyncApiKey().value_or(QString()).trimmed();
    config.connectionString = AppConfig::databaseUrl().value_or(QString()).trimmed();
    return config;
}

NeonSyncClient::NeonSyncClient(NeonSyncConfig config)
    : m_config(std::move(config))
    , m_apiUrl(m_config.apiUrl)
{
    // Trailing slashes are removed so that paths such as /api/v1/sync/batch can be appended
    // without a double slash.
    while (m_apiUrl.endsWith(QLatin1Char('/')))
        m_apiUrl.chop(1);
}

bool NeonSyncClient::isDirectNeonMode() const
{
    return (!m_config.neonDomain.isEmpty() && m_apiUrl.contains(m_config.neonDomain, Qt::CaseInsensitive)) ||
           lastSegmentIsSql(m_apiUrl) || !m_config.connectionString.isEmpty();
}

QUrl NeonSyncClient::directNeonSqlUrl() const
{
    if (lastSegmentIsSql(m_apiUrl))
        return QUrl(m_apiUrl);
    const QUrl database(m_config.connectionString);
    if (database.host().isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(database.host());
    url.setPath(QStringLiteral("/sql"));
    return url;
}

QString NeonSyncClient::transportProblem() const
{
    const bool direct = isDirectNeonMode();
    // Direct mode needs the connection string even when the address chose that mode, because every
    // direct query sends it in a header.
    if (direct && m_config.connectionString.isEmpty())
        return QStringLiteral("No database connection string is configured for direct cloud sync "
                              "(DATABASE_URL).");
    const QUrl url = direct ? directNeonSqlUrl() : QUrl(m_apiUrl);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The cloud sync address is not valid: %1")
            .arg(direct ? QStringLiteral("no SQL endpoint for the connection string") : m_apiUrl);
    // Any https address is accepted, and http only to a loopback host. Anything else is refused
    // with a message that names the scheme and host.
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isThisMachine(url.host()))
        return {};
    return QStringLiteral("Cloud sync credentials are sent only over https (plain http only to localhost); "
                          "refusing %1://%2.")
        .arg(url.scheme(), url.host());
}

net::HttpHeaders NeonSyncClient::_buildHeaders() const
{
    net::HttpHeaders headers;
    if (!m_config.apiKey.isEmpty())
        headers.append({QByteArrayLiteral("x-api-key"), m_config.apiKey.toUtf8()});
    headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    return headers;
}

// The same timeout bounds the wait for headers, the wait for the body and the whole request.
// Headers are left for the caller to set.
net::HttpRequest NeonSyncClient::post(const QUrl &url, const QByteArray &body) const
{
    net::HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.body = body;
    request.headersTimeout = m_config.requestTimeout;
    request.bodyTimeout = m_config.requestTimeout;
    request.totalTimeout = m_config.requestTimeout;
    return request;
}

QString NeonSyncClient::quoteIdentifier(const QString &name)
{
    // Doubles each embedded quote, so a"b becomes "a""b" and stays one identifier. Empty names and
    // names containing NUL throw.
    if (name.isEmpty() || name.contains(QChar(0)))
        throw std::runtime_error("refused column name: " + utf8(name));
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Builds one multi-row INSERT … ON CONFLICT upsert with numbered parameters. records must be a
// non-empty array, because the first record fixes the column order. Every record must hold exactly
// those keys, or the function throws.
std::pair<QString, Json> NeonSyncClient::upsertStatement(const QString &table, const Json &records)
{
    QStringList columns;
    for (const auto &[key, value] : records.front().items())
        columns.append(fromUtf8(key));
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(quoteIdentifier(column));

    Json params = Json::array();
    QStringList tuples;
    for (const Json &record : records) {
        if (record.size() != static_cast<std::size_t>(columns.size()))
            throw std::runtime_error("records of one batch hold different columns");
        QStringList placeholders;
        for (const QString &column : columns) {
            const auto it = record.find(utf8(column));
            if (it == record.end())
                throw std::runtime_error("records of one batch hold different columns");
            params.push_back(*it);
            // Placeholder numbers continue across records. Two records of three columns give ($1,
            // $2, $3), ($4, $5, $6), matching the order values were pushed into params.
            placeholders.append(QStringLiteral("$%1").arg(params.size()));
        }
        tuples.append(QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    QStringList assignments;
    for (int i = 0; i < columns.size(); ++i) {
        // The conflict keys are never overwritten; every other column takes the incoming row's
        // value.
        if (columns[i] == QLatin1String("tenant_id") || columns[i] == QLatin1String("local_id"))
            continue;
        assignments.append(quoted[i] + QStringLiteral(" = EXCLUDED.") + quoted[i]);
    }
    // When only the key columns are present there is nothing else to set. The conflict branch then
    // touches synced_at, so the SET list is never empty.
    if (assignments.isEmpty())
        assignments.append(QStringLiteral("\"synced_at\" = now()"));
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3 ON CONFLICT (tenant_id, local_id) "
                                       "DO UPDATE SET %4;")
                            .arg(quoteIdentifier(table), quoted.join(QStringLiteral(", ")),
                                 tuples.join(QStringLiteral(", ")), assignments.join(QStringLiteral(", ")));
    return {sql, params};
}

QCoro::Task<Json> NeonSyncClient::_directNeonQuery(QString sql, Json params)
{
    // Only the connection-string and content-type headers are sent here; the API key is not.
    const Json body = {{"query", utf8(sql)}, {"params", std::move(params)}};
    net::HttpRequest request = post(directNeonSqlUrl(), QByteArray::fromStdString(body.dump()));
    request.headers = {{QByteArrayLiteral("Neon-Connection-String"), m_config.connectionString.toUtf8()},
                       {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const net::HttpResult result = co_await net::HttpClient::send(std::move(request));
    // Transport errors and non-2xx replies throw, with the status and body in the message. The
    // direct upload and reconcile paths catch these and return failure replies.
    if (result.error != net::HttpError::None)
        throw std::runtime_error(utf8(result.errorText));
    if (result.status < 200 || result.status > 299)
        throw std::runtime_error(
            utf8(QStringLiteral("Neon HTTP %1: %2").arg(result.status).arg(bodyText(result.body))));
    if (result.body.trimmed().isEmpty())
        co_return Json{{"rows", Json::array()}};
    Json decoded = dump(result);
    if (!decoded.is_object())
        throw std::runtime_error("Neon reply is not a JSON object");
    co_return decoded;
}

QCoro::Task<Json> NeonSyncClient::uploadBatch(Json records, QString table, QString tenantId,
                                              std::vector<std::int64_t> deletions)
{
    // A batch with nothing to send succeeds with count 0. This is checked before the transport, so
    // even an unconfigured client accepts empty batches.
    if (records.empty() && deletions.empty())
        co_return Json{{"success", true}, {"count", 0}};
    if (const QString problem = transportProblem(); !problem.isEmpty())
        co_return Json{{"success", false}, {"count", 0}, {"error", utf8(problem)}};
    if (isDirectNeonMode())
        co_return co_await uploadDirect(std::move(records), std::move(table), std::move(tenantId),
                                        std::move(deletions));
    co_return co_await uploadGateway(std::move(records), std::move(table), std::move(tenantId),
                                     std::move(deletions));
}

QCoro::Task<Json> NeonSyncClient::uploadDirect(Json records, QString table, QString tenantId,
                                               std::vector<std::int64_t> deletions)
{
    const std::size_t count = records.size();
    try {
        // The tenant row is inserted once per tenant for this client. The set is filled only after
        // the insert succeeds, so a failed insert is tried again on the next batch.
        if (!m_tenantsMade.contains(tenantId)) {
            QString owner = tenantId;
            // Every "tenant_" is removed and underscores become dots; for example, tenant_a_b
            // gives a.b.
            owner.remove(QStringLiteral("tenant_")).replace(QLatin1Char('_'), QLatin1Char('.'));
            Json params = Json::array({utf8(tenantId), std::string("Subscriber Business"), utf8(owner)});
            const QString sql = QStringLiteral("INSERT INTO tenants (id, business_name, owner_email) "
                                               "VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING;");
            co_await _directNeonQuery(sql, std::move(params));
            m_tenantsMade.insert(tenantId);
        }
        if (!records.empty()) {
            for (Json &record : records) {
                // Each record is tagged with the tenant. Its id is dropped after being copied to
                // local_id, unless local_id is already set, and missing creation and update times
                // are filled in.
                record["tenant_id"] = utf8(tenantId);
                if (record.contains("id") && !record.contains("local_id"))
                    record["local_id"] = record["id"];
                record.erase("id");
                stampIfMissing(record, "created_at");
                stampIfMissing(record, "updated_at");
            }
            // Records of one table share their columns; a batch that does not is sent in runs that do.
            std::size_t start = 0;
            while (start < records.size()) {
                // A run grows while the next record has the same keys. For example, records keyed
                // {a,b}, {a,b}, {a,c} give two statements: one for the first two records and one
                // for the third.
                std::size_t end = start + 1;
                while (end < records.size() && records[end].size() == records[start].size() &&
                       std::equal(records[end].items().begin(), records[end].items().end(),
                                  records[start].items().begin(),
                                  [](const auto &a, const auto &b) { return a.key() == b.key(); }))
                    ++end;
                Json run(records.begin() + static_cast<std::ptrdiff_t>(start),
                         records.begin() + static_cast<std::ptrdiff_t>(end));
                auto [sql, params] = upsertStatement(table, run);
                co_await _directNeonQuery(sql, std::move(params));
                start = end;
            }
        }
        if (!deletions.empty()) {
            // $1 holds the tenant and $2 onward hold the ids, so ids 7 and 9 give local_id IN ($2,
            // $3).
            Json params = Json::array({utf8(tenantId)});
            QStringList placeholders;
            for (std::int64_t id : deletions) {
                params.push_back(id);
                placeholders.append(QStringLiteral("$%1").arg(params.size()));
            }
            const QString sql = QStringLiteral("DELETE FROM %1 WHERE tenant_id = $1 AND local_id IN (%2);")
                                    .arg(quoteIdentifier(table), placeholders.join(QStringLiteral(", ")));
            co_await _directNeonQuery(sql, std::move(params));
        }
    } catch (const std::exception &e) {
        // A throw from quoting, building a statement or any query ends the batch as a failure with
        // count 0, even if earlier statements have already run.
        co_return Json{{"success", false},
                       {"count", 0},
                       {"error", utf8(QStringLiteral("Direct Neon Serverless HTTP error for %1: %2")
                                          .arg(table, QString::fromUtf8(e.what())))}};
    }
    // count is the number of records received, not the number of statements sent.
    co_return Json{{"success", true}, {"count", count}, {"deleted", deletions.size()}};
}

QCoro::Task<Json> NeonSyncClient::uploadGateway(Json records, QString table, QString tenantId,
                                                std::vector<std::int64_t> deletions)
{
    const std::size_t count = records.size();
    // Records are sent as given, without the tenant tagging or id renaming done in direct mode.
    // Deletions are added only when there are some.
    Json body = {{"tenant_id", utf8(tenantId)}, {"table", utf8(table)}, {"records", std::move(records)}};
    if (!deletions.empty())
        body["deletions"] = deletions;
    net::HttpRequest request =
        post(QUrl(m_apiUrl + QStringLiteral("/api/v1/sync/batch")), QByteArray::fromStdString(body.dump()));
    request.headers = _buildHeaders();
    const net::HttpResult result = co_await net::HttpClient::send(std::move(request));
    // Unlike direct mode, this path reports failures without throwing, and a non-2xx reply also
    // carries its statusCode.
    if (result.error != net::HttpError::None)
        co_return Json{{"success", false},
                       {"count", 0},
                       {"error", utf8(QStringLiteral("Network error during batch sync for %1: %2")
                                          .arg(table, result.errorText))}};
    if (result.status < 200 || result.status > 299)
        co_return Json{{"success", false},
                       {"count", 0},
                       {"statusCode", result.status},
                       {"error", utf8(QStringLiteral("Batch upsert failed for %1 (HTTP %2): %3")
                                          .arg(table)
                                          .arg(result.status)
                                          .arg(bodyText(result.body)))}};
    co_return Json{{"success", true}, {"count", count}, {"deleted", deletions.size()}};
}

QCoro::Task<Json> NeonSyncClient::verifyReconciliation(QString tenantId)
{
    // A check that could not be made is reported as not verified, never as verified.
    const auto notVerified = [&](const QString &error) {
        // The error appears both at the top level and inside data, along with the tenant and the
        // current time.
        return Json{{"success", false},
                    {"error", utf8(error)},
                    {"data",
                     {{"tenant_id", utf8(tenantId)},
                      {"verified", false},
                      {"error", utf8(error)},
                      {"timestamp", nowText()}}}};
    };
    if (const QString problem = transportProblem(); !problem.isEmpty())
        co_return notVerified(problem);
    if (isDirectNeonMode()) {
        QString error;
        try {
            const QString sql = QStringLiteral("SELECT neon_verify_tenant_financial_totals($1) as summary;");
            Json params = Json::array({utf8(tenantId)});
            const Json reply = co_await _directNeonQuery(sql, std::move(params));
            // The summary column of the first row is preferred. If it is missing or null, the
            // whole row is returned as the data.
            const Json rows = reply.value("rows", Json::array());
            if (rows.is_array() && !rows.empty()) {
                const Json &row = rows.front();
                const Json summary = row.is_object() ? row.value("summary", Json()) : Json();
                co_return Json{{"success", true}, {"data", summary.is_null() ? row : summary}};
            }
            error = QStringLiteral("the cloud returned no reconciliation result");
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        co_return notVerified(QStringLiteral("Reconciliation request failed: %1").arg(error));
    }

    const Json body = {{"tenant_id", utf8(tenantId)}};
    net::HttpRequest request = post(QUrl(m_apiUrl + QStringLiteral("/api/v1/sync/reconcile")),
                                    QByteArray::fromStdString(body.dump()));
    request.headers = _buildHeaders();
    const net::HttpResult result = co_await net::HttpClient::send(std::move(request));
    if (result.error != net::HttpError::None)
        co_return notVerified(QStringLiteral("Reconciliation request failed: %1").arg(result.errorText));
    // A 2xx reply counts as verified only when its body is a JSON object. An empty or non-object
    // body, like any other status, falls through to the notice below.
    if (result.status >= 200 && result.status <= 299 && !result.body.trimmed().isEmpty()) {
        Json decoded = dump(result);
        if (decoded.is_object())
            co_return Json{{"success", true}, {"data", std::move(decoded)}};
    }
    co_return notVerified(QStringLiteral("Financial reconciliation notice (HTTP %1): %2")
                              .arg(result.status)
                              .arg(bodyText(result.body)));
}
