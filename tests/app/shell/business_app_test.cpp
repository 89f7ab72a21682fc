/*
 * Checks how the application shell picks its home widget. A store file that cannot be opened gives
 * an error screen, and that screen's retry button opens the store again. A retry that succeeds
 * runs the accounts start-up again, applying the initial administrator password and the remembered
 * sign-in. A language change replaces the home widget. The fixture extends AuthFixture, resets the
 * locale controller after each test, and can overwrite the store file with junk bytes.
 */
#include "database/database_helper.h"
#include "l10n/locale_controller.h"
#include "services/auth/password_hasher.h"
#include "shell/business_app.h"
#include "support/auth_fixture.h"
#include "support/run_task.h"
#include "views/auth/auth_screen.h"
#include "views/main_layout.h"
#include "views/shared/store_error_screen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
class BusinessAppTest : public AuthFixture
{
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        LocaleController::setPreferencePathForTesting(std::nullopt);
    }
    void TearDown() override
    {
        // Resetting here undoes the locale init done in LanguageChangeRebuildsTheHome, so the
        // language from one test does not reach the next.
        LocaleController::resetForTesting();
        AuthFixture::TearDown();
    }
    QString storePath() const { return QDir(supportDir()).filePath(QStringLiteral("business.db")); }
    void spoilStore() const
    {
        QFile f(storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // WriteOnly truncates the file, so the store becomes exactly 4096 'x' bytes with no
        // database header. Opening it fails with the message checked in the first test.
        f.write(QByteArray(4096, 'x'));
    }
};
} // namespace

TEST_F(BusinessAppTest, UnreadableStoreShowsAnErrorScreenAndRecoversOnRetry)
{
    spoilStore();
    BusinessApp app;
    // The home is chosen when BusinessApp is built. qobject_cast gives null for any widget that is
    // not a StoreErrorScreen, so the assertion proves the open failed.
    auto *screen = qobject_cast<StoreErrorScreen *>(app.home());
    ASSERT_NE(screen, nullptr);
    // The labels are found by object name, so renaming "path", "message" or "retry" in the screen
    // breaks these lookups.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("path"))->text(), storePath());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("file is not a database"));

    // The user moves the bad file away and tries again.
    QFile::rename(storePath(), storePath() + QStringLiteral(".bad"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retry")), Qt::LeftButton);
    // This is checked right after the click without waiting, so the retry must replace the home
    // before mouseClick returns.
    EXPECT_EQ(qobject_cast<StoreErrorScreen *>(app.home()), nullptr);
    EXPECT_TRUE(DatabaseHelper::instance().isOpen());
}

TEST_F(BusinessAppTest, ARetryThatOpensTheStoreRunsTheAccountsStartUpAgain)
{
    // At start the store cannot be read: neither the initial administrator password nor the remembered
    // sign-in can be applied.
    configure("ADMIN_INITIAL_PASSWORD=first-run-secret\n");
    spoilStore();
    {
        QFile record(sessionPath());
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        // The remembered session names user 1, "admin", and the retry has to sign that user in.
        record.write(R"({"userId": 1, "username": "admin"})");
    }
    // Auth start-up runs while the store is still unreadable, so neither the password nor the
    // session can be applied yet, and only a rerun on retry can apply them.
    runTask(auth().init());
    BusinessApp app;
    auto *screen = qobject_cast<StoreErrorScreen *>(app.home());
    ASSERT_NE(screen, nullptr);

    // The user moves the bad file away: a new store is made, and the administrator gets the password.
    QFile::rename(storePath(), storePath() + QStringLiteral(".bad"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retry")), Qt::LeftButton);
    // Unlike the first test, this polls for up to 10000 ms, because the home becomes MainLayout
    // only after the rerun start-up has signed the user in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<MainLayout *>(app.home()) != nullptr; }, 10000))
        << "the remembered administrator is signed in";
    EXPECT_EQ(auth().currentUser()->id, 1);
    // The hash stored for user 1 in the new store matches the configured password, which shows the
    // initial password was written on retry.
    EXPECT_EQ(password_hasher::verify(QStringLiteral("first-run-secret"),
                                      DatabaseHelper::instance().getUserById(1)->passwordHash),
              password_hasher::Match::Yes);

    runTask(auth().logout());
    EXPECT_NE(qobject_cast<AuthScreen *>(app.home()), nullptr);
    // std::nullopt is the result the test treats as a successful login with the initial password.
    EXPECT_EQ(runTask(auth().login(QStringLiteral("admin"), QStringLiteral("first-run-secret"))),
              std::nullopt);
}

TEST_F(BusinessAppTest, LanguageChangeRebuildsTheHome)
{
    BusinessApp app;
    QWidget *first = app.home();
    LocaleController::instance().init();
    // The comparison is by pointer: the home must be a new widget object, not the same one
    // updated.
    EXPECT_NE(app.home(), first);
}
