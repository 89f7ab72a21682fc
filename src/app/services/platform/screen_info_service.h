#pragma once

#include <QRect>
#include <QSize>

#include <qcoro/qcorotask.h>

namespace platform {

// The screen the window is on, in logical pixels.
struct ScreenInfo
{
    QSize logicalSize;
    QRect availableGeometry;
    double devicePixelRatio = 1.0;
    double logicalDpi = 96.0;
};

class ScreenInfoService final
{
public:
    static QCoro::Task<ScreenInfo> getScreenInfo();
};

} // namespace platform
