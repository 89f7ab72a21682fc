#include "services/platform/window_manager_service.h"

#include "support/test_engine.h"

#include <gtest/gtest.h>

using platform::WindowManagerService;

TEST(WindowManagerService, EachCallReachesTheWindow)
{
    TestEngine host;
    runTask(WindowManagerService::setSize(QSize(1280, 800)));
    runTask(WindowManagerService::center());
    runTask(WindowManagerService::setMinimumSize(QSize(1024, 768)));
    runTask(WindowManagerService::setTitle(QStringLiteral("Korvane Trade Desk (Internal Preview)")));
    runTask(WindowManagerService::waitUntilReadyToShow());
    runTask(WindowManagerService::show());
    runTask(WindowManagerService::focus());
    runTask(WindowManagerService::setIcon(QStringLiteral("/opt/app/data/bundle/assets/logo.png")));

    const FakeWindowManager &window = host.windowManager;
    EXPECT_EQ(window.size, QSize(1280, 800));
    EXPECT_EQ(window.minimumSize, QSize(1024, 768));
    EXPECT_TRUE(window.centred);
    EXPECT_EQ(window.title, QStringLiteral("Korvane Trade Desk (Internal Preview)"));
    EXPECT_TRUE(window.shown);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(window.iconPath, QStringLiteral("/opt/app/data/bundle/assets/logo.png"));
    EXPECT_EQ(window.calls, QStringList({QStringLiteral("setSize"), QStringLiteral("center"),
                                         QStringLiteral("setMinimumSize"), QStringLiteral("setTitle"),
                                         QStringLiteral("waitUntilReadyToShow"), QStringLiteral("show"),
                                         QStringLiteral("focus"), QStringLiteral("setIcon")}));
}
