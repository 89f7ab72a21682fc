#pragma once

#include "database/sqlite/executor.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Rebuilds a store from a tenant's cloud tables.
namespace cloud_restore {

struct Report
{
    QString storePath;
    std::vector<std::pair<std::string, long long>> rows; // local table -> rows restored, in table order
    nlohmann::ordered_json localAudit;                   // the financial audit of the restored store
    nlohmann::ordered_json cloudAudit;                   // neon_verify_tenant_financial_totals
    std::vector<std::string> mismatches;                 // audit figures that differ
    std::vector<std::string> warnings;                   // rows whose references the backup lacks
    bool verified() const { return mismatches.empty(); }
};

// Writes outDir/business.db from the tenant's rows of the cloud database at `databaseUrl`: the store is
// made by the application's own schema code, every synchronised table is filled with the cloud rows
// (local ids kept; `is_active` back to 1/0; users without a password, which is set again at sign-in),
// the derived tables are rebuilt from the bills and payments, and the financial audit of the new store
// is compared with the cloud's figures (counts exactly, amounts to half a paisa, the cloud summing
// without rounding). All rows are read in one snapshot. The store is built in a work folder and moved
// into place only when complete; a folder that already holds a business.db is refused. Uses the
// process's DatabaseHelper (whatever store it had open is closed). Throws std::runtime_error.
Report restoreTenant(const std::string &databaseUrl, const std::string &tenant, const QString &outDir,
                     const std::function<void(const std::string &)> &progress = {});

// The store's financial audit: counts of products, buyers, sellers and bills, and bill totals and paid
// amounts.
nlohmann::ordered_json financialAudit(Executor &db);

} // namespace cloud_restore
