#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A throw-away PostgreSQL cluster for the tests: initdb in a temporary folder (as the unprivileged user
// "nobody" when the tests run as root), its own socket folder and a free port on 127.0.0.1, password
// authentication for the superuser "postgres". One per test process, stopped and removed at exit.
class PostgresCluster final
{
public:
    // The process's cluster, started on first use.
    static PostgresCluster &shared();
    ~PostgresCluster();

    bool running() const { return m_running; }
    // Why the cluster could not start.
    const QString &error() const { return m_error; }
    int port() const { return m_port; }
    const QString &password() const { return m_password; }

    // A new empty database; returns its connection string (URI form, with the superuser's password).
    QString createDatabase();
    QString connectionString(const QString &database, const QString &user = QStringLiteral("postgres"),
                             const QString &password = {}) const;

private:
    PostgresCluster();
    bool start();
    bool runTool(const QString &tool, const QStringList &arguments, QString *output = nullptr);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_binDir;
    QString m_password;
    int m_port = 0;
    bool m_running = false;
    bool m_asNobody = false;
    QString m_error;
    int m_databases = 0;
};

// Skips the test with the reason when PostgreSQL cannot start here.
#define REQUIRE_POSTGRES()                                                                                   \
    do {                                                                                                     \
        if (!PostgresCluster::shared().running()) {                                                          \
            GTEST_SKIP() << "PostgreSQL could not start: "                                                   \
                         << PostgresCluster::shared().error().toStdString();                                 \
        }                                                                                                    \
    } while (false)
