/*
 * Checks the credential store service through the fake store held by TestEngine. Values can be
 * written, read back, overwritten and removed, and a read of a missing key yields nullopt. When
 * the store fails, every operation throws a PlatformError and the stored value is left as it was.
 */
#include "services/platform/credential_store_service.h"

#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <functional>

using platform::CredentialStoreService;

TEST(CredentialStoreService, WritesReadsAndDeletesValues)
{
    // Constructing the test engine installs the fake platform side that the service calls reach.
    TestEngine host;
    const QString key = QStringLiteral("ai_api_key_openai");
    // Non-ASCII text, '=', spaces and '&' must round-trip unchanged.
    const QString secret = QStringLiteral("sk-तेस्ट=with spaces & symbols");

    EXPECT_EQ(runTask(CredentialStoreService::read(key)), std::nullopt);
    runTask(CredentialStoreService::write(key, secret));
    EXPECT_EQ(runTask(CredentialStoreService::read(key)), secret);
    // Reads the fake's map directly, confirming the value reached the store itself.
    EXPECT_EQ(host.credentialStore.values.value(key), secret);

    runTask(CredentialStoreService::write(key, QStringLiteral("replaced")));
    EXPECT_EQ(runTask(CredentialStoreService::read(key)), QStringLiteral("replaced"));

    runTask(CredentialStoreService::remove(key));
    EXPECT_EQ(runTask(CredentialStoreService::read(key)), std::nullopt);
    // Deleting again is no error.
    EXPECT_NO_THROW(runTask(CredentialStoreService::remove(key)));
}

TEST(CredentialStoreService, FailuresOfTheStoreSurfaceAsPlatformError)
{
    TestEngine host;
    host.credentialStore.values.insert(QStringLiteral("k"), QStringLiteral("kept"));
    // Makes every call on the fake store fail.
    host.credentialStore.failing = true;

    const std::vector<std::pair<const char *, std::function<void()>>> operations{
        {"read", [] { runTask(CredentialStoreService::read(QStringLiteral("k"))); }},
        {"write", [] { runTask(CredentialStoreService::write(QStringLiteral("k"), QStringLiteral("new"))); }},
        {"delete", [] { runTask(CredentialStoreService::remove(QStringLiteral("k"))); }},
    };
    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        try {
            operation();
            // Reached only if the operation did not throw.
            ADD_FAILURE() << "no error";
        } catch (const engine::PlatformError &error) {
            EXPECT_EQ(error.code(), QStringLiteral("credential-store-error"));
            EXPECT_STREQ(error.what(), "The credential store is locked");
        }
    }
    // The failed write and delete left the stored value untouched.
    EXPECT_EQ(host.credentialStore.values.value(QStringLiteral("k")), QStringLiteral("kept"));
}
