/*
 * Asks the screen-info channel for getScreenInfo and compares the returned map, field by field,
 * with the QScreen the test window sits on: the pixel size, the available geometry, the device
 * pixel ratio and the logical DPI.
 */
#include "plugin_host.h"

#include "engine/platform_channels.h"

#include <QScreen>

using ScreenInfoPlugin = PluginHost;

TEST_F(ScreenInfoPlugin, ReportsTheScreenOfTheWindow)
{
    const QScreen *screen = window().screen();
    ASSERT_NE(screen, nullptr);
    const QVariantMap info =
        runTask(send(engine::channels::kScreenInfo, QStringLiteral("getScreenInfo"))).toMap();
    EXPECT_EQ(
        QSize(info.value(QStringLiteral("width")).toInt(), info.value(QStringLiteral("height")).toInt()),
        screen->size());
    EXPECT_EQ(QRect(info.value(QStringLiteral("availableX")).toInt(),
                    info.value(QStringLiteral("availableY")).toInt(),
                    info.value(QStringLiteral("availableWidth")).toInt(),
                    info.value(QStringLiteral("availableHeight")).toInt()),
              screen->availableGeometry());
    EXPECT_DOUBLE_EQ(info.value(QStringLiteral("devicePixelRatio")).toDouble(), screen->devicePixelRatio());
    EXPECT_DOUBLE_EQ(info.value(QStringLiteral("logicalDpi")).toDouble(), screen->logicalDotsPerInch());
    // A positive DPI is also required, since the equality check alone would pass if both sides
    // reported zero.
    EXPECT_GT(info.value(QStringLiteral("logicalDpi")).toDouble(), 0.0);
}
