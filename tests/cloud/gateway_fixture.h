#pragma once

#include "core/value.h"
#include "gateway_server.h"
#include "pg_connection.h"
#include "support/postgres_cluster.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using json = nlohmann::ordered_json;

class SqliteConnection;

// Every row of a store's table in id order; a user's password hash left out unless asked for (it never
// reaches the cloud).
Rows storeRows(SqliteConnection &db, const std::string &table, bool withoutPassword = true);

// A fresh database on the test cluster and a gateway in front of it, served on a free local port.
class GatewayTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void startGateway(std::size_t maxBodyBytes = 8 * 1024 * 1024);
    void stopGateway();
    // A new API key of the tenant, made as the create-key command makes it.
    std::string keyFor(const std::string &tenant);
    httplib::Result post(const std::string &path, const std::string &body, const httplib::Headers &headers);
    httplib::Result postJson(const std::string &path, const json &body, const std::string &key);
    // The tenant's rows of a cloud table as JSON objects, by local_id.
    json cloudRows(const std::string &table, const std::string &tenant, const std::string &columns = "*");
    long long count(const std::string &table, const std::string &tenant);
    std::vector<std::string> logLines();

    // A small generated store in shop(), which the store helper opens from now on.
    void generateShop(int months, int seed, int products, int salesPerDay, QDate lastDay);
    QString shop() const;

    QTemporaryDir m_dir;

    std::string m_url;
    std::unique_ptr<PgConnection> m_db;
    std::unique_ptr<GatewayServer> m_server;
    std::thread m_thread;
    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};
