#include "services/platform/screen_info_service.h"

#include "support/test_engine.h"

#include <gtest/gtest.h>

TEST(ScreenInfoService, ReportsTheHostsScreen)
{
    TestEngine host;
    host.screenInfo.info = {QSize(2560, 1440), QRect(0, 40, 2560, 1360), 1.5, 144.0};

    const platform::ScreenInfo info = runTask(platform::ScreenInfoService::getScreenInfo());
    EXPECT_EQ(info.logicalSize, QSize(2560, 1440));
    EXPECT_EQ(info.availableGeometry, QRect(0, 40, 2560, 1360));
    EXPECT_DOUBLE_EQ(info.devicePixelRatio, 1.5);
    EXPECT_DOUBLE_EQ(info.logicalDpi, 144.0);
}
