/*
 * Entry point of the gateway tool, with two commands taken from one positional argument.
 * `create-key` connects, makes sure the cloud schema exists and prints a new API key for a tenant.
 * `serve` builds GatewayServer::Options from the command line, starts the server, and hooks SIGINT
 * and SIGTERM to stop it. Both commands read the connection string first, and any exception that
 * escapes is passed to fail with its message.
 */
#include "api_keys.h"
#include "cloud_schema.h"
#include "command_line.h"
#include "gateway_server.h"
#include "pg_connection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// The running server, for the signal handler; it is only non-null while `server` in main is alive.
GatewayServer *g_server = nullptr;

// Asks the server to stop so that run() returns and main can unwind normally.
void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

using command_line::fail;
using command_line::print;

// Takes the connection string from --database or the two environment variables, through
// command_line::databaseUrl, and returns the first non-empty one. With none, it reports through
// fail with status 2.
std::string databaseUrl(const QCommandLineParser &parser)
{
    std::string url = command_line::databaseUrl(parser, {"LEDGERBAY_GATEWAY_DATABASE_URL", "DATABASE_URL"});
    if (!url.empty())
        return url;
    fail(
        "no database: set LEDGERBAY_GATEWAY_DATABASE_URL (or DATABASE_URL) to a PostgreSQL connection string",
        2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ledgerbay-gateway"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The cloud backup gateway in front of a PostgreSQL 14+ database (Neon included).\n\n"
        "  ledgerbay-gateway serve [--listen 127.0.0.1] [--port 8080]\n"
        "  ledgerbay-gateway create-key --tenant tenant_admin\n\n"
        "The database comes from LEDGERBAY_GATEWAY_DATABASE_URL (or DATABASE_URL, or --database, which other "
        "users of the machine can see). The cloud tables are created on the first start."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("serve or create-key"));
    parser.addOptions({
        {QStringLiteral("database"), QStringLiteral("PostgreSQL connection string."), QStringLiteral("URL")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("HOST"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port (default 8080)."), QStringLiteral("N"),
         QStringLiteral("8080")},
        {QStringLiteral("max-body-bytes"), QStringLiteral("Largest request body (default 8 MiB)."),
         QStringLiteral("N"), QStringLiteral("8388608")},
        {QStringLiteral("tenant"), QStringLiteral("Tenant of the new key (create-key)."),
         QStringLiteral("ID")},
        {QStringLiteral("business"), QStringLiteral("Business name of a new tenant (create-key)."),
         QStringLiteral("NAME"), QStringLiteral("Subscriber Business")},
        {QStringLiteral("email"), QStringLiteral("Owner address of a new tenant (create-key)."),
         QStringLiteral("EMAIL")},
    });
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Exactly one command word is accepted; both none and extra words fail with status 2.
    if (args.size() != 1)
        fail("name one command: serve or create-key (see --help)", 2);

    try {
        const std::string url = databaseUrl(parser);
        if (args.front() == QLatin1String("create-key")) {
            const std::string tenant = parser.value(QStringLiteral("tenant")).toStdString();
            if (tenant.empty())
                fail("create-key needs --tenant", 2);
            PgConnection db(url);
            // The schema is ensured before creating the key, so create-key also works against a
            // database the server has never started on.
            cloud_schema::ensureSchema(db);
            const std::string key =
                api_keys::create(db, tenant, parser.value(QStringLiteral("business")).toStdString(),
                                 parser.value(QStringLiteral("email")).toStdString());
            // Only the key goes to stdout and the notice goes to stderr, so the key can be
            // captured on its own by piping stdout.
            print(stderr, "API key for " + tenant + " (shown once; only its hash is kept):\n");
            print(stdout, key + "\n");
            return 0;
        }
        if (args.front() != QLatin1String("serve"))
            fail("unknown command " + args.front().toStdString() + " (serve or create-key)", 2);

        bool portOk = false;
        bool bodyOk = false;
        GatewayServer::Options options;
        options.databaseUrl = url;
        options.host = parser.value(QStringLiteral("listen")).toStdString();
        options.port = parser.value(QStringLiteral("port")).toInt(&portOk);
        options.maxBodyBytes = parser.value(QStringLiteral("max-body-bytes")).toULongLong(&bodyOk);
        // Port 0 passes because the server then binds any free port; a zero body limit or
        // unparsable numbers are refused.
        if (!portOk || options.port < 0 || options.port > 65535 || !bodyOk || options.maxBodyBytes == 0)
            fail("--port needs 0 to 65535 and --max-body-bytes a positive number", 2);
        // Each log line is stamped with local time in ISO form with milliseconds and written to
        // stderr.
        options.log = [](const std::string &line) {
            print(stderr,
                  QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString() + ' ' + line + '\n');
        };
        GatewayServer server(options);
        // The pointer is set before the handlers are installed, so a signal never finds the server
        // half-built.
        g_server = &server;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // server.port() is the bound port, which differs from options.port when 0 was asked for.
        options.log("listening on http://" + options.host + ':' + std::to_string(server.port()));
        if (options.host != "127.0.0.1" && options.host != "localhost" && options.host != "::1")
            options.log("plain http beyond this machine: put a TLS proxy in front, the app sends keys and "
                        "connection strings only over https");
        server.run();
        // Cleared before `server` is destroyed, so a late signal does not reach a dead object.
        g_server = nullptr;
        return 0;
    } catch (const std::exception &e) {
        fail(e.what());
    }
}
