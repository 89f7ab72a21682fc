/*
 * Gives each auth test a temporary store, with AuthService and AppConfig reset both before and
 * after the test. It also provides helpers that write a .env configuration, insert users directly
 * through DatabaseHelper, and sign in through the service. Teardown resets both singletons before
 * the base class takes the store down.
 */
#include "support/auth_fixture.h"

#include "core/app_config.h"
#include "database/database_helper.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>

void AuthFixture::SetUp()
{
    TempStoreTest::SetUp();
    AppConfig::resetForTesting();
    AuthService::resetForTesting();
}

void AuthFixture::TearDown()
{
    AuthService::resetForTesting();
    AppConfig::resetForTesting();
    TempStoreTest::TearDown();
}

void AuthFixture::configure(const QByteArray &envText)
{
    const QString path = QDir(parentDir()).filePath(QStringLiteral("test.env"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(envText);
    file.close();
    // The configuration is reset first, so the new file loads into fresh state rather than on top
    // of an earlier configure call.
    AppConfig::resetForTesting();
    AppConfig::initFromFile(path);
}

UserModel AuthFixture::addUser(const QString &username, const QString &passwordHash, const QString &fullName,
                               bool active, std::int64_t roleId)
{
    UserModel user;
    user.username = username;
    user.passwordHash = passwordHash;
    user.fullName = fullName;
    user.roleId = roleId;
    user.isActive = active;
    return DatabaseHelper::instance().createUser(user);
}

std::optional<UserModel> AuthFixture::userNamed(const QString &username)
{
    return DatabaseHelper::instance().getUserByUsername(username);
}

QString AuthFixture::sessionPath() const
{
    return QDir(supportDir()).filePath(QStringLiteral("auth_session.json"));
}

UserModel AuthFixture::signedInAs(const QString &fullName, const QString &username, const QString &password)
{
    // registerUser yields an optional message, and nullopt means success. If registration fails,
    // the expectation fails and a default UserModel is returned.
    const auto problem = runTask(auth().registerUser(fullName, username, password));
    EXPECT_EQ(problem, std::nullopt);
    return auth().currentUser().value_or(UserModel{});
}
