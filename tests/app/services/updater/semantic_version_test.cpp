/*
 * Checks how SemanticVersion parses text, the exact messages it refuses text with, how it orders
 * and compares versions, which version the build reports, and how update channel names map. Each
 * parameterized case gives a text and either its expected canonical string or the exact
 * FormatError message. For every refused text, tryParse must agree by returning no value.
 */
#include "services/updater/semantic_version.h"
#include "services/updater/update_channel.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char *text;
    const char *display; // nullptr: the message below is expected instead
    const char *message;
};

class VersionParse : public ::testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(VersionParse, ReadsOrRefusesWithTheRulesMessage)
{
    const ParseCase c = GetParam();
    // Accepted text is compared through toString, which drops surrounding blanks and a leading v
    // or V.
    if (c.display) {
        EXPECT_EQ(SemanticVersion::parse(QString::fromUtf8(c.text)).toString(), QString::fromUtf8(c.display));
        return;
    }
    try {
        SemanticVersion::parse(QString::fromUtf8(c.text));
        FAIL() << "accepted " << c.text;
    } catch (const FormatError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    // tryParse must refuse each text that parse refuses, returning an empty optional instead of
    // throwing.
    EXPECT_FALSE(SemanticVersion::tryParse(QString::fromUtf8(c.text)).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionParse,
    ::testing::Values(
        ParseCase{"  v1.2.3 ", "1.2.3", nullptr}, ParseCase{"V1.2.3", "1.2.3", nullptr},
        ParseCase{"1.2.3-beta+7", "1.2.3-beta+7", nullptr},
        ParseCase{"1.2.3+7-beta", "1.2.3+7-beta", nullptr},
        ParseCase{"", nullptr, "Version string cannot be empty"},
        ParseCase{" v ", nullptr, "Version string cannot be empty"},
        ParseCase{"1.2", nullptr, "Invalid semantic version: \"1.2\". Expected format: MAJOR.MINOR.PATCH"},
        ParseCase{"1.2.x", nullptr, "Invalid numeric version components in: \"1.2.x\""},
        // Digits only: signs, blanks and empty parts are not numbers here.
        ParseCase{"1.\uff12.3", nullptr, "Invalid numeric version components in: \"1.\uff12.3\""},
        ParseCase{"1. 2.3", nullptr, "Invalid numeric version components in: \"1. 2.3\""},
        ParseCase{"1..3", nullptr, "Invalid numeric version components in: \"1..3\""},
        // Too large for 64 bits: the numeric message, never a wrapped-around number.
        ParseCase{"1.99999999999999999999.0", nullptr,
                  "Invalid numeric version components in: \"1.99999999999999999999.0\""}));

TEST(SemanticVersionTest, PartsOrderingAndEquality)
{
    const auto v = [](const char *text) { return SemanticVersion::parse(QString::fromLatin1(text)); };
    EXPECT_EQ(v("1.2.3-beta+7").preRelease(), std::optional<QString>(QStringLiteral("beta")));
    EXPECT_EQ(v("1.2.3-beta+7").build(), std::optional<QString>(QStringLiteral("7")));
    EXPECT_EQ(v("1.2.3+7-beta").preRelease(), std::nullopt);

    // A release ranks above its own pre-release, but any pre-release of a higher patch still ranks
    // above the lower patch.
    EXPECT_TRUE(v("1.2.3").isNewerThan(v("1.2.3-rc.1")));
    EXPECT_TRUE(v("1.2.3-rc.1").isNewerThan(v("1.2.2")));
    // Parts compare as numbers: 10 beats 9 although "10" sorts before "9" as text.
    EXPECT_TRUE(v("1.10.0").isNewerThan(v("1.9.9")));
    // Build metadata is ignored for ordering, equality and hashing alike, so the hash stays
    // consistent with ==.
    EXPECT_FALSE(v("1.0.0+2").isNewerThan(v("1.0.0+1")));
    EXPECT_EQ(v("1.0.0+2"), v("1.0.0+1"));
    EXPECT_EQ(qHash(v("1.0.0+2")), qHash(v("1.0.0+1")));
    // A pre-release tag does count for equality.
    EXPECT_FALSE(v("1.0.0-a") == v("1.0.0"));
    // Plain character order, as published.
    EXPECT_LT(v("1.0.0-beta.10").compareTo(v("1.0.0-beta.9")), 0);

    // displayVersion drops the build part and keeps the pre-release; toString keeps both.
    EXPECT_EQ(v("2.0.0-beta.1+5").displayVersion(), QStringLiteral("2.0.0-beta.1"));
    EXPECT_EQ(v("2.0.0-beta.1+5").toString(), QStringLiteral("2.0.0-beta.1+5"));
}

TEST(SemanticVersionTest, TheRunningVersionComesFromTheBuild)
{
    const SemanticVersion current = SemanticVersion::current();
    // The build supplies 1.0.0+1.
    EXPECT_EQ(current.toString(), QStringLiteral("1.0.0+1"));
    // 1.0.0 equals 1.0.0+1 once the build part is ignored, so it is not newer. 1.0.1-beta has a
    // higher patch and is newer despite its tag.
    EXPECT_FALSE(SemanticVersion::parse(QStringLiteral("1.0.0")).isNewerThan(current));
    EXPECT_TRUE(SemanticVersion::parse(QStringLiteral("1.0.1-beta")).isNewerThan(current));
}

TEST(UpdateChannelTest, NamesMapToTheTwoChannels)
{
    // Names are trimmed and matched without regard to case, and several aliases lead to the test
    // channel.
    EXPECT_EQ(update_channel::fromString(QStringLiteral(" Beta ")), UpdateChannel::test);
    EXPECT_EQ(update_channel::fromString(QStringLiteral("STAGING")), UpdateChannel::test);
    EXPECT_EQ(update_channel::fromString(QStringLiteral("test")), UpdateChannel::test);
    EXPECT_EQ(update_channel::fromString(QStringLiteral("stable")), UpdateChannel::production);
    // textValue gives the canonical names, which differ from aliases such as "beta" or "stable".
    EXPECT_EQ(update_channel::textValue(UpdateChannel::test), QStringLiteral("test"));
    EXPECT_EQ(update_channel::textValue(UpdateChannel::production), QStringLiteral("production"));
}
