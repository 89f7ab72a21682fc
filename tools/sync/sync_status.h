#pragma once

#include <QString>

#include <map>
#include <optional>
#include <string>

// What `ledgerbay-sync status` prints.
namespace sync_status {

// The store's sync bookkeeping as text: per table its rows, last synced id and rows not yet sent above
// it, then the last runs. The store is only read (never created or upgraded); throws std::runtime_error.
std::string localReport(const QString &storePath);

// The tenant's row count per cloud table, read through a connection string.
std::map<std::string, long long> cloudCountsByDatabase(const std::string &databaseUrl,
                                                       const std::string &tenant);

// The same through a gateway (its status endpoint, with the API key). The URL must be https, or http to
// localhost, 127.0.0.1 or ::1, so the key never travels in the clear; throws std::runtime_error.
std::map<std::string, long long> cloudCountsByGateway(const std::string &apiUrl, const std::string &apiKey,
                                                      const std::string &tenant);

} // namespace sync_status
