/*
 * Checks LocaleController start-up against a JSON preference file in a temporary directory, and
 * two AppLocalizations texts built from numbers. init reads the file once per process. A stored
 * "ta"/"IN" preference is rewritten once to "en"/"US" with a new updatedAt, while a missing or
 * broken file leaves the disk untouched. changed is emitted once per init, even after a read
 * error. Each test resets the singleton and points the preference path at the temporary file, then
 * restores both afterwards.
 */
#include "l10n/app_localizations.h"
#include "l10n/locale_controller.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LocaleControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset comes first so that the next init reads the file again instead of keeping state
        // from an earlier test.
        LocaleController::resetForTesting();
        m_path = m_dir.filePath(QStringLiteral("locale_preference.json"));
        LocaleController::setPreferencePathForTesting(m_path);
    }
    void TearDown() override
    {
        LocaleController::resetForTesting();
        // std::nullopt puts back the normal preference path, so later tests do not read this
        // temporary file.
        LocaleController::setPreferencePathForTesting(std::nullopt);
    }
    void write(const QByteArray &bytes)
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes when f goes out of scope, so the bytes are on disk before init reads
        // them.
        f.write(bytes);
    }
    QByteArray read() const
    {
        QFile f(m_path);
        // If the file does not exist, the open fails and readAll returns an empty array.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(LocaleControllerTest, TamilPreferenceIsRewrittenToEnglishOnce)
{
    write(R"({"languageCode":"ta","countryCode":"IN","updatedAt":"2024-01-01T00:00:00.000"})");
    LocaleController &c = LocaleController::instance();
    QSignalSpy spy(&c, &ChangeNotifier::changed);
    // One init does both the rewrite and the single changed signal.
    c.init();
    EXPECT_EQ(spy.count(), 1);
    const QJsonObject o = QJsonDocument::fromJson(read()).object();
    EXPECT_EQ(o.value(QStringLiteral("languageCode")).toString(), QStringLiteral("en"));
    EXPECT_EQ(o.value(QStringLiteral("countryCode")).toString(), QStringLiteral("US"));
    EXPECT_FALSE(o.value(QStringLiteral("updatedAt")).toString().isEmpty());
    EXPECT_EQ(c.locale(), QLocale(QLocale::English, QLocale::UnitedStates));

    // The next start leaves it alone.
    const QByteArray rewritten = read();
    // A second start must leave the file byte for byte the same; a new rewrite would have stamped
    // a new updatedAt.
    LocaleController::resetForTesting();
    LocaleController::instance().init();
    EXPECT_EQ(read(), rewritten);
}

TEST_F(LocaleControllerTest, MissingOrBrokenFileWritesNothing)
{
    LocaleController::instance().init();
    EXPECT_FALSE(QFile::exists(m_path));
    // With no file at all, init still counts as done.
    EXPECT_TRUE(LocaleController::instance().isInitialised());

    LocaleController::resetForTesting();
    write("{not json");
    LocaleController &c = LocaleController::instance();
    QSignalSpy spy(&c, &ChangeNotifier::changed);
    c.init();
    EXPECT_EQ(spy.count(), 1); // listeners hear of it after an error too
    EXPECT_EQ(read(), QByteArray("{not json"));
    // A second init emits nothing and does not touch the file.
    c.init(); // once per process
    EXPECT_EQ(spy.count(), 1);
}

TEST(AppLocalizationsTest, TextsBuiltFromNumbers)
{
    const AppLocalizations &t = AppLocalizations::current();
    const std::pair<double, const char *> days[] = {
        {12.4, "12 days"}, {12.6, "13 days"}, {899.9, "900 days"}, {900, "90+ days"}, {999, "90+ days"}};
    for (const auto &[value, text] : days)
        EXPECT_EQ(t.daysRemainingFormat(value), QString::fromUtf8(text)) << value;
    // The shown range is 1 to 20 of 57, joined by an en dash (U+2013).
    EXPECT_EQ(t.showingRecords(20, 57), QStringLiteral("Showing 1\u201320 of 57 records"));
    EXPECT_EQ(t.dailyDemandFormat(QStringLiteral("4.5")), QStringLiteral("4.5 /day"));
}
