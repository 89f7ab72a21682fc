/*
 * Tests the static AppConfig, which reads KEY=VALUE lines from a .env file once and falls back to
 * defaults for anything not set. The fixture resets it before and after each test because any
 * later init call is ignored, as SecondInitReadsNothing shows. The load helper writes the given
 * bytes to a temporary .env file and initialises from it. The cases cover line parsing, which of
 * several key names wins, the test environment's window title, and files that are missing, not
 * UTF-8, unreadable or found in the working folder.
 */
#include "core/app_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppConfigTest : public ::testing::Test
{
protected:
    // The configuration is process-wide, so the reset on both sides keeps one test's file from
    // leaking into the next.
    void SetUp() override { AppConfig::resetForTesting(); }
    void TearDown() override { AppConfig::resetForTesting(); }

    void load(const QByteArray &content)
    {
        // Every call writes the same path, and Truncate removes any longer earlier content.
        const QString path = m_dir.filePath(QStringLiteral(".env"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        AppConfig::initFromFile(path);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(AppConfigTest, DefaultsWithoutAFile)
{
    // A missing file still marks the config as loaded; the optional settings stay empty.
    AppConfig::initFromFile(QStringLiteral("/nonexistent/.env"));
    EXPECT_TRUE(AppConfig::isLoaded());
    EXPECT_EQ(AppConfig::appEnv(), QStringLiteral("production"));
    EXPECT_EQ(AppConfig::windowTitle(), QStringLiteral("Korvane Trade Desk"));
    EXPECT_FALSE(AppConfig::isTest());
    EXPECT_FALSE(AppConfig::databaseUrl());
    EXPECT_FALSE(AppConfig::cloudSyncApiKey());
    EXPECT_FALSE(AppConfig::adminInitialPassword());
}

TEST_F(AppConfigTest, LinesAndPrecedence)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        QString appName;
        QString title;
        std::optional<QString> databaseUrl;
        std::optional<QString> manifest;
    };
    // Database URLs: the first non-empty value among the three names wins, and every double quote
    // in it is removed, including inner ones. The production manifest name wins in either order,
    // and the plain name fills the manifest only once. Ordinary keys are case-sensitive, an empty
    // value leaves the default, a later line replaces an earlier one, and the value TEST in any
    // case adds the preview suffix to the title.
    const Case cases[] = {
        {"value keeps later equals signs, trimmed at both ends",
         "APP_NAME =  My = Shop = 2  \n",
         "My = Shop = 2",
         "My = Shop = 2",
         {},
         {}},
        {"comments and lines without equals have no effect",
         "  # APP_NAME=Hidden\nAPP_NAME\nAPP_NAME=Shown\n",
         "Shown",
         "Shown",
         {},
         {}},
        {"TEST in capitals selects the test environment",
         "APP_ENV=TEST\r\nAPP_NAME=Shop\r\n",
         "Shop",
         "Shop (Internal Preview)",
         {},
         {}},
        {"first database url wins across its three names",
         "DATABASE_URL_UNPOOLED=postgres://first\nDATABASE_URL=postgres://second\nNEON_DATABASE_URL=x\n",
         "Korvane Trade Desk",
         "Korvane Trade Desk",
         QStringLiteral("postgres://first"),
         {}},
        {"database url loses its double quotes, app name keeps them",
         "DATABASE_URL=\"postgres://u:p@h/db?x=\"1\"\"\nAPP_NAME=\"Quoted\"\n",
         "\"Quoted\"",
         "\"Quoted\"",
         QStringLiteral("postgres://u:p@h/db?x=1"),
         {}},
        {"an empty database url does not take the place",
         "NEON_DATABASE_URL=\nDATABASE_URL=postgres://real\n",
         "Korvane Trade Desk",
         "Korvane Trade Desk",
         QStringLiteral("postgres://real"),
         {}},
        {"production manifest wins when it comes last",
         "UPDATE_MANIFEST_URL=https://a\nUPDATE_MANIFEST_URL_PRODUCTION=https://b\n",
         "Korvane Trade Desk",
         "Korvane Trade Desk",
         {},
         QStringLiteral("https://b")},
        {"production manifest wins when it comes first",
         "UPDATE_MANIFEST_URL_PRODUCTION=https://b\nUPDATE_MANIFEST_URL=https://a\n",
         "Korvane Trade Desk",
         "Korvane Trade Desk",
         {},
         QStringLiteral("https://b")},
        {"the second name sets the manifest only once",
         "UPDATE_MANIFEST_URL=https://a\nUPDATE_MANIFEST_URL=https://c\n",
         "Korvane Trade Desk",
         "Korvane Trade Desk",
         {},
         QStringLiteral("https://a")},
        {"empty app name keeps the default, later ordinary line replaces earlier",
         "APP_NAME=\napp_name=lower\nAPP_ENV=test\nAPP_ENV=staging\n",
         "Korvane Trade Desk",
         "Korvane Trade Desk",
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset only the first case's file would be read, since later init calls are
        // ignored.
        AppConfig::resetForTesting();
        load(c.file);
        EXPECT_EQ(AppConfig::appName(), c.appName);
        EXPECT_EQ(AppConfig::windowTitle(), c.title);
        EXPECT_EQ(AppConfig::databaseUrl(), c.databaseUrl);
        EXPECT_EQ(AppConfig::updateManifestUrlProduction(), c.manifest);
    }
}

TEST_F(AppConfigTest, SecondInitReadsNothing)
{
    load("APP_NAME=First\n");
    load("APP_NAME=Second\n");
    // The second load finds the config already set and leaves the first value in place.
    EXPECT_EQ(AppConfig::appName(), QStringLiteral("First"));
}

TEST_F(AppConfigTest, FileThatIsNotUtf8KeepsEveryDefault)
{
    // One invalid byte in the last line throws out the whole file, including the valid lines
    // before it.
    load(QByteArray("APP_NAME=Good\nAPP_ENV=test\nCLOUD_SYNC_API_KEY=k\xff\xfe\n"));
    EXPECT_TRUE(AppConfig::isLoaded());
    EXPECT_EQ(AppConfig::appName(), QStringLiteral("Korvane Trade Desk"));
    EXPECT_FALSE(AppConfig::isTest());
    EXPECT_FALSE(AppConfig::cloudSyncApiKey());
}

TEST_F(AppConfigTest, UnreadableFileKeepsEveryDefault)
{
    // A folder named .env cannot be read as a file.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.env"));
    // Opening a directory as a file fails; the config still counts as loaded and keeps its
    // defaults.
    AppConfig::initFromFile(m_dir.filePath(QStringLiteral("folder.env")));
    EXPECT_TRUE(AppConfig::isLoaded());
    EXPECT_EQ(AppConfig::appName(), QStringLiteral("Korvane Trade Desk"));
}

TEST_F(AppConfigTest, InitReadsTheWorkingFolder)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    QFile f(QStringLiteral(".env"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("APP_NAME=From cwd\nADMIN_INITIAL_PASSWORD=s3cret=x\n");
    f.close();
    AppConfig::init();
    // The working folder is restored right after init, before the checks run. The password keeps
    // the "=" inside its value, because only the first equals sign splits the line.
    QDir::setCurrent(previous);
    EXPECT_EQ(AppConfig::appName(), QStringLiteral("From cwd"));
    EXPECT_EQ(AppConfig::adminInitialPassword(), QStringLiteral("s3cret=x"));
}
