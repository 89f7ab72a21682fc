#include "shell/business_app.h"
#include "database/database_helper.h"
#include "l10n/locale_controller.h"
#include "support/temp_store.h"
#include "views/shared/store_error_screen.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
class BusinessAppTest : public TempStoreTest
{
protected:
    void SetUp() override
    {
        TempStoreTest::SetUp();
        LocaleController::setPreferencePathForTesting(std::nullopt);
    }
    void TearDown() override
    {
        LocaleController::resetForTesting();
        TempStoreTest::TearDown();
    }
    QString storePath() const { return QDir(supportDir()).filePath(QStringLiteral("business.db")); }
};
} // namespace

TEST_F(BusinessAppTest, UnreadableStoreShowsAnErrorScreenAndRecoversOnRetry)
{
    {
        QFile f(storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    BusinessApp app;
    auto *screen = qobject_cast<StoreErrorScreen *>(app.home());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("path"))->text(), storePath());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("message"))->text(), QStringLiteral("file is not a database"));

    // The user moves the bad file away and tries again.
    QFile::rename(storePath(), storePath() + QStringLiteral(".bad"));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("retry")), Qt::LeftButton);
    EXPECT_EQ(qobject_cast<StoreErrorScreen *>(app.home()), nullptr);
    EXPECT_TRUE(DatabaseHelper::instance().isOpen());
}

TEST_F(BusinessAppTest, LanguageChangeRebuildsTheHome)
{
    BusinessApp app;
    QWidget *first = app.home();
    LocaleController::instance().init();
    EXPECT_NE(app.home(), first);
}
