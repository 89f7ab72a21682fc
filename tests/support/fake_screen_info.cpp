/*
 * Stands in for the screen-info channel: it answers only "getScreenInfo", with a map built from
 * the info field, and ignores the call's arguments.
 */
#include "support/fake_screen_info.h"

#include "engine/messenger.h"
#include "engine/platform_channels.h"

#include <QVariantMap>

void FakeScreenInfo::install(engine::Messenger *messenger)
{
    // The lambda reads info at each call, so a test can change info after install and later calls
    // see the new values.
    messenger->setHandler(QString::fromLatin1(engine::channels::kScreenInfo),
                          [this](const QString &method, const QVariant &) -> QCoro::Task<QVariant> {
                              // Any other method name throws an "unimplemented" PlatformError.
                              if (method != QLatin1String("getScreenInfo"))
                                  throw engine::PlatformError(QStringLiteral("unimplemented"), method);
                              // The available-geometry keys come from availableGeometry and the
                              // width and height keys from logicalSize; by default that is 1920 ×
                              // 1040 available out of 1920 × 1080.
                              co_return QVariantMap{
                                  {QStringLiteral("width"), info.logicalSize.width()},
                                  {QStringLiteral("height"), info.logicalSize.height()},
                                  {QStringLiteral("availableX"), info.availableGeometry.x()},
                                  {QStringLiteral("availableY"), info.availableGeometry.y()},
                                  {QStringLiteral("availableWidth"), info.availableGeometry.width()},
                                  {QStringLiteral("availableHeight"), info.availableGeometry.height()},
                                  {QStringLiteral("devicePixelRatio"), info.devicePixelRatio},
                                  {QStringLiteral("logicalDpi"), info.logicalDpi},
                              };
                          });
}
