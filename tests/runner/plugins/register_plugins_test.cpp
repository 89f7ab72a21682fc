/*
 * Checks that the engine's messenger has a handler on each of five platform channels, and that
 * each handler answers an unknown method with the error code "unimplemented".
 */
#include "plugin_host.h"

#include "engine/platform_channels.h"

using RegisterPlugins = PluginHost;

TEST_F(RegisterPlugins, EveryPlatformServiceListens)
{
    for (const char *channel :
         {engine::channels::kFileSelector, engine::channels::kCredentialStore, engine::channels::kPrinting,
          engine::channels::kScreenInfo, engine::channels::kWindowManager}) {
        EXPECT_TRUE(engine()->messenger()->hasHandler(QString::fromLatin1(channel))) << channel;
        EXPECT_EQ(errorCodeOf(send(channel, QStringLiteral("noSuchMethod"))), QStringLiteral("unimplemented"))
            << channel;
    }
}
