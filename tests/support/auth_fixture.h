#pragma once

#include "models/user_model.h"
#include "services/auth_service.h"
#include "support/temp_store.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A real store in a temporary folder with a fresh AuthService and configuration per test.
class AuthFixture : public TempStoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    AuthService &auth() { return AuthService::instance(); }
    // Loads these .env lines as the configuration.
    void configure(const QByteArray &envText);
    // Inserts an account as stored by this or an older version.
    UserModel addUser(const QString &username, const QString &passwordHash,
                      const QString &fullName = QStringLiteral("Test User"), bool active = true,
                      std::int64_t roleId = 1);
    std::optional<UserModel> userNamed(const QString &username);
    QString sessionPath() const;
    // Signs in through the service (registering the account), failing the test on a message.
    UserModel signedInAs(const QString &fullName, const QString &username,
                         const QString &password = QStringLiteral("pass1234"));
};
