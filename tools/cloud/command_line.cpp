/*
 * Shared error exit and database-URL lookup for the cloud command-line tools.
 */
#include "command_line.h"

#include <QCoreApplication>

#include <cstdlib>

namespace command_line {

void fail(const std::string &message, int code)
{
    print(stderr, QCoreApplication::applicationName().toStdString() + ": " + message + "\n");
    // std::exit does not unwind the stack, so objects still in scope, such as open connections,
    // are not destroyed by their owners.
    std::exit(code);
}

std::string databaseUrl(const QCommandLineParser &parser, std::initializer_list<const char *> variables)
{
    if (parser.isSet(QStringLiteral("database")))
        return parser.value(QStringLiteral("database")).toStdString();
    for (const char *name : variables) {
        // An empty environment variable counts as unset, and the next name in the list is tried.
        if (const char *value = std::getenv(name); value && *value)
            return value;
    }
    return {};
}

} // namespace command_line
