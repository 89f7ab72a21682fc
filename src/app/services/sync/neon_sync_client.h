#pragma once

#include "services/net/http_client.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <vector>

// Where and how the cloud copy is reached.
struct NeonSyncConfig
{
    QString apiUrl = QStringLiteral("http://localhost:8080"); // trailing "/" removed by the client
    QString apiKey;
    QString connectionString;
    // The cloud service's own domain: an API URL holding it speaks SQL over HTTP.
    QString neonDomain = QStringLiteral("neon.tech");
    // Every request ends after this long, whatever stage it is in.
    std::chrono::milliseconds requestTimeout{60000};

    // From CLOUD_SYNC_API_URL, CLOUD_SYNC_API_KEY and the database URL keys.
    static NeonSyncConfig fromAppConfig();
};

// The wire side of the cloud copy: a gateway speaking JSON (x-api-key) or a serverless SQL endpoint
// (Neon-Connection-String). Results are JSON objects; failures are folded into them, never thrown,
// except by _directNeonQuery.
class NeonSyncClient final
{
public:
    using Json = nlohmann::ordered_json;

    explicit NeonSyncClient(NeonSyncConfig config = NeonSyncConfig::fromAppConfig());

    QString apiUrl() const { return m_apiUrl; }
    bool isDirectNeonMode() const;
    // The SQL endpoint: the API URL when its last path segment is "sql", else https on the host of the
    // connection string.
    QUrl directNeonSqlUrl() const;
    // Empty when the secret of the current mode may travel to its address, else why not: only https, or
    // plain http to this machine.
    QString transportProblem() const;

    // Upserts `records` (tenant_id and local_id set, id removed) and deletes the rows whose local_id is
    // in `deletions`: {"success", "count", ["error"], ["statusCode"]}.
    QCoro::Task<Json> uploadBatch(Json records, QString table, QString tenantId,
                                  std::vector<std::int64_t> deletions = {});
    // {"success", "data"} or {"success": false, "error"}.
    QCoro::Task<Json> verifyReconciliation(QString tenantId);

    // One statement; throws std::runtime_error on any failure.
    QCoro::Task<Json> _directNeonQuery(QString sql, Json params);
    net::HttpHeaders _buildHeaders() const;

    // A name in double quotes with embedded quotes doubled; throws for an empty name or one holding NUL.
    static QString quoteIdentifier(const QString &name);
    // The multi-row upsert of `records` into `table` and its parameters; the columns are those of the
    // first record, in its order, and every record must hold the same.
    static std::pair<QString, Json> upsertStatement(const QString &table, const Json &records);

private:
    QCoro::Task<Json> uploadDirect(Json records, QString table, QString tenantId,
                                   std::vector<std::int64_t> deletions);
    QCoro::Task<Json> uploadGateway(Json records, QString table, QString tenantId,
                                    std::vector<std::int64_t> deletions);
    net::HttpRequest post(const QUrl &url, const QByteArray &body) const;

    NeonSyncConfig m_config;
    QString m_apiUrl;
    QSet<QString> m_tenantsMade; // tenants inserted by this client: once per run
};
