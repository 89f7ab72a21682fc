/*
 * Command-line entry for the sync tool. main parses the options, requires exactly one positional
 * command and dispatches to restore, status or backup, each of which reads only the options it
 * needs from the shared parser. Cloud settings come from options first, then environment
 * variables, then the application's .env values loaded by AppConfig::init. Usage errors go through
 * fail with code 2, and any std::exception a command throws is also reported through fail.
 */
#include "cloud_restore.h"
#include "cloud_schema.h"
#include "command_line.h"
#include "sync_status.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "services/sync/headless_sync.h"
#include "services/sync/neon_sync_client.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using command_line::fail;
using command_line::print;

// --database, else the environment, else the application's .env; empty when none is set.
std::string databaseUrl(const QCommandLineParser &parser)
{
    // The three environment names are tried together with --database through
    // command_line::databaseUrl. The .env value is used only when all of them give nothing.
    const std::string url =
        command_line::databaseUrl(parser, {"DATABASE_URL", "NEON_DATABASE_URL", "DATABASE_URL_UNPOOLED"});
    return url.empty() ? AppConfig::databaseUrl().value_or(QString()).toStdString() : url;
}

// A set, non-empty environment variable wins over the .env value, and an empty variable counts as
// unset. Returns an empty string when neither has a value.
std::string setting(const char *name, const std::optional<QString> &fromEnvFile)
{
    if (const char *value = std::getenv(name); value && *value)
        return value;
    return fromEnvFile.value_or(QString()).toStdString();
}

int restore(const QCommandLineParser &parser)
{
    const std::string tenant = parser.value(QStringLiteral("tenant")).toStdString();
    const QString out = parser.value(QStringLiteral("out"));
    // Both are checked before the cloud is contacted; like every usage error, this exits with code
    // 2.
    if (tenant.empty() || out.isEmpty())
        fail("restore needs --tenant and --out", 2);
    const std::string url = databaseUrl(parser);
    if (url.empty())
        fail("restore reads the cloud database: give --database or set DATABASE_URL", 2);
    // Each progress line from the restore is printed as it arrives, one per table.
    const auto report = cloud_restore::restoreTenant(
        url, tenant, out, [](const std::string &line) { print(stdout, line + "\n"); });
    print(stdout, "\nRestored store: " + report.storePath.toStdString() + "\n");
    for (const auto &warning : report.warnings)
        print(stdout, "Warning: " + warning + "\n");
    print(stdout, "Financial audit (restored store / cloud):\n");
    // Lists each local audit key beside the cloud's value, with - where the cloud has no such key.
    for (const auto &[key, value] : report.localAudit.items())
        print(stdout,
              "  " + key + ": " + value.dump() + " / " +
                  (report.cloudAudit.contains(key) ? report.cloudAudit[key].dump() : std::string("-")) +
                  "\n");
    if (!report.verified()) {
        print(stdout, "The restored figures differ from the cloud's.\n");
        // Exit code 3 separates a finished restore whose figures disagree from a usage failure
        // (2). 0 means every local figure matched.
        return 3;
    }
    print(stdout, "Verified: the restored store matches the cloud's figures.\n");
    return 0;
}

int status(const QCommandLineParser &parser)
{
    // Without --store, the application's own support folder is read.
    const QString folder = parser.isSet(QStringLiteral("store")) ? parser.value(QStringLiteral("store"))
                                                                 : app_paths::supportDirectory();
    print(stdout, sync_status::localReport(QDir(folder).filePath(QStringLiteral("business.db"))));
    const std::string tenant = parser.value(QStringLiteral("tenant")).toStdString();
    const std::string url = databaseUrl(parser);
    const std::string apiUrl = setting("CLOUD_SYNC_API_URL", AppConfig::cloudSyncApiUrl());
    const std::string apiKey = setting("CLOUD_SYNC_API_KEY", AppConfig::cloudSyncApiKey());
    NeonSyncConfig gateway;
    gateway.apiUrl = QString::fromStdString(apiUrl);
    gateway.apiKey = QString::fromStdString(apiKey);
    // The gateway is used only when both URL and key are set and the client does not treat the
    // configuration as a direct database connection.
    const bool viaGateway = !apiUrl.empty() && !apiKey.empty() && !NeonSyncClient(gateway).isDirectNeonMode();
    // Missing cloud settings or a missing tenant are not errors: the local report has already been
    // printed, and the command still exits 0.
    if (url.empty() && !viaGateway) {
        print(stdout, "\nCloud: no connection string or gateway configured.\n");
        return 0;
    }
    if (tenant.empty()) {
        print(stdout, "\nCloud: give --tenant to count the tenant's cloud rows.\n");
        return 0;
    }
    // A connection string takes precedence over the gateway when both are available.
    const auto counts = !url.empty() ? sync_status::cloudCountsByDatabase(url, tenant)
                                     : sync_status::cloudCountsByGateway(apiUrl, apiKey, tenant);
    print(stdout, "\nCloud rows of " + tenant + ":\n");
    // Tables are printed in schema order, and a table absent from the counts shows -.
    for (const cloud_schema::Table &t : cloud_schema::tables()) {
        const auto it = counts.find(t.cloud);
        print(stdout, "  " + t.cloud + ": " +
                          (it == counts.end() ? std::string("-") : std::to_string(it->second)) + "\n");
    }
    return 0;
}

// One sync run of the store, as the settings screen starts it, for a scheduled job.
int backup(const QCommandLineParser &parser)
{
    const QString folder = parser.isSet(QStringLiteral("store")) ? parser.value(QStringLiteral("store"))
                                                                 : app_paths::supportDirectory();
    // Checked here so that a missing store is a usage error with code 2.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("business.db"))))
        fail("no business.db in " + folder.toStdString(), 2);
    QTextStream out(stdout);
    // runBackup's return value becomes the process exit code.
    return headless_sync::runBackup(folder, NeonSyncConfig::fromAppConfig(),
                                    parser.isSet(QStringLiteral("historical")), out);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ledgerbay-sync"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Cloud backup from the command line.\n\n"
        "  ledgerbay-sync backup [--store DIR] [--historical]       copy the store's changes to the cloud\n"
        "  ledgerbay-sync restore --tenant tenant_admin --out DIR   rebuild DIR/business.db from the cloud\n"
        "  ledgerbay-sync status [--store DIR] [--tenant T]         local sync state and cloud row counts\n\n"
        "The cloud database comes from --database, DATABASE_URL (or NEON_DATABASE_URL, "
        "DATABASE_URL_UNPOOLED) "
        "or the .env file; a gateway from CLOUD_SYNC_API_URL and CLOUD_SYNC_API_KEY."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("backup, restore or status"));
    parser.addOptions({
        {QStringLiteral("database"), QStringLiteral("PostgreSQL connection string."), QStringLiteral("URL")},
        {QStringLiteral("tenant"), QStringLiteral("Tenant id (tenant_ + user name)."), QStringLiteral("ID")},
        {QStringLiteral("out"), QStringLiteral("Folder for the restored business.db (restore)."),
         QStringLiteral("DIR")},
        {QStringLiteral("store"),
         QStringLiteral("Folder holding business.db (backup, status; default: the app's)."),
         QStringLiteral("DIR")},
        {QStringLiteral("historical"),
         QStringLiteral("Send every row again, not only the changes (backup).")},
    });
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Zero positionals and several positionals are both refused.
    if (args.size() != 1)
        fail("name one command: backup, restore or status (see --help)", 2);
    // --help is handled by process() above, before the configuration is loaded.
    AppConfig::init();
    try {
        const QString command = args.front();
        if (command == QLatin1String("restore"))
            return restore(parser);
        if (command == QLatin1String("status"))
            return status(parser);
        if (command == QLatin1String("backup"))
            return backup(parser);
        fail("unknown command " + command.toStdString() + " (backup, restore or status)", 2);
    } catch (const std::exception &e) {
        // Only std::exception types are caught here, and their message is reported through fail.
        fail(e.what());
    }
}
