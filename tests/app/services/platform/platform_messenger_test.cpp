/*
 * Checks how platform messages fail when nothing can answer them, either because a channel has no
 * handler or because no engine exists. In both cases the call throws a PlatformError with the code
 * "missing-plugin", and the module's messenger pointer follows the lifetime of the test engine.
 */
#include "services/platform/platform_messenger.h"

#include "engine/platform_channels.h"
#include "services/platform/credential_store_service.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

namespace {
// Runs the operation and returns the code of any PlatformError it throws, or "(no error)" when it
// returns normally.
QString errorCodeOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const engine::PlatformError &error) {
        return error.code();
    }
    return QStringLiteral("(no error)");
}
} // namespace

TEST(PlatformMessenger, AMessageNobodyHandlesFailsWithMissingPlugin)
{
    TestEngine host;
    // Removes the credential store handler, so its messages find no receiver.
    host.messenger()->setHandler(QString::fromLatin1(engine::channels::kCredentialStore), nullptr);
    EXPECT_EQ(errorCodeOf([] { runTask(platform::CredentialStoreService::read(QStringLiteral("k"))); }),
              QStringLiteral("missing-plugin"));
    EXPECT_EQ(errorCodeOf([] {
                  // A channel that never had a handler fails the same way.
                  runTask(platform::channel("ledgerbay/nobody").invokeMethod(QStringLiteral("anything")));
              }),
              QStringLiteral("missing-plugin"));
}

TEST(PlatformMessenger, WithoutAnEngineEveryMessageFailsWithMissingPlugin)
{
    {
        TestEngine host;
        // While the engine exists, the module reaches that engine's messenger.
        EXPECT_EQ(platform::messenger(), host.messenger());
    }
    // The engine is gone; the module must not reach a dangling messenger.
    EXPECT_EQ(platform::messenger(), nullptr);
    EXPECT_EQ(errorCodeOf([] {
                  runTask(platform::CredentialStoreService::write(QStringLiteral("k"), QStringLiteral("v")));
              }),
              QStringLiteral("missing-plugin"));
}
