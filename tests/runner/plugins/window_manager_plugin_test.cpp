/*
 * Drives the window-manager channel through the plugin host and checks what each call does to the
 * host's top-level window: size, minimum size, title, icon, visibility and centring. It also
 * checks that waitUntilReadyToShow stays pending until a root widget gives the view its first
 * frame.
 */
#include "plugin_host.h"

#include "engine/platform_channels.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using WindowManagerPlugin = PluginHost;

namespace {
// Builds the width/height argument map that both setSize and setMinimumSize take.
QVariantMap sizeArguments(int width, int height)
{
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}
} // namespace

TEST_F(WindowManagerPlugin, SetsUpTheTopLevelWindow)
{
    const char *channel = engine::channels::kWindowManager;
    runTask(send(channel, QStringLiteral("setSize"), sizeArguments(700, 500)));
    runTask(send(channel, QStringLiteral("setMinimumSize"), sizeArguments(600, 400)));
    runTask(send(channel, QStringLiteral("setTitle"),
                 {{QStringLiteral("title"), QStringLiteral("Korvane Trade Desk")}}));
    runTask(
        send(channel, QStringLiteral("setIcon"),
             {{QStringLiteral("path"), QStringLiteral(LEDGERBAY_BUILD_DIR "/data/bundle/assets/logo.png")}}));
    runTask(send(channel, QStringLiteral("show")));
    runTask(send(channel, QStringLiteral("center")));
    runTask(send(channel, QStringLiteral("focus")));

    EXPECT_EQ(window().size(), QSize(700, 500));
    EXPECT_EQ(window().minimumSize(), QSize(600, 400));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Korvane Trade Desk"));
    EXPECT_FALSE(window().windowIcon().isNull());
    EXPECT_TRUE(window().isVisible());
    const QScreen *screen = window().screen();
    ASSERT_NE(screen, nullptr);
    // The frame's centre and the available area's centre may differ by up to two pixels of
    // Manhattan distance, which allows for rounding.
    EXPECT_LE((window().frameGeometry().center() - screen->availableGeometry().center()).manhattanLength(),
              2);

    // Smaller than the minimum is held at the minimum.
    runTask(send(channel, QStringLiteral("setSize"), sizeArguments(100, 100)));
    EXPECT_EQ(window().size(), QSize(600, 400));
}

TEST_F(WindowManagerPlugin, ReadyToShowWaitsForTheFirstFrame)
{
    QCoro::Task<QVariant> ready =
        send(engine::channels::kWindowManager, QStringLiteral("waitUntilReadyToShow"));
    // One pass of the event loop lets the request reach the handler. The task must still be
    // pending because no root widget has been set yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ready.isReady());
    engine()->view()->setRootWidget(new QLabel(QStringLiteral("first frame")));
    runTask(std::move(ready));
    EXPECT_TRUE(engine()->view()->hasFrame());
}
