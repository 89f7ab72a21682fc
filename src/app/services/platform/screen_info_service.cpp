/*
 * Asks the host for the current screen's metrics and copies the fields of its answer map into a
 * ScreenInfo.
 */
#include "services/platform/screen_info_service.h"

#include "engine/platform_channels.h"
#include "services/platform/platform_messenger.h"

#include <QVariantMap>

namespace platform {

QCoro::Task<ScreenInfo> ScreenInfoService::getScreenInfo()
{
    const QVariantMap answer =
        (co_await channel(engine::channels::kScreenInfo).invokeMethod(QStringLiteral("getScreenInfo")))
            .toMap();
    // A key missing from the answer gives an invalid variant, which converts to 0. An absent
    // devicePixelRatio or logicalDpi therefore ends up as 0, not as the struct's defaults of 1.0
    // and 96.0.
    const auto value = [&answer](const char *name) { return answer.value(QString::fromLatin1(name)); };
    ScreenInfo info;
    info.logicalSize = QSize(value("width").toInt(), value("height").toInt());
    info.availableGeometry = QRect(value("availableX").toInt(), value("availableY").toInt(),
                                   value("availableWidth").toInt(), value("availableHeight").toInt());
    info.devicePixelRatio = value("devicePixelRatio").toDouble();
    info.logicalDpi = value("logicalDpi").toDouble();
    co_return info;
}

} // namespace platform
