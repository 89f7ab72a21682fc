#pragma once

#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

namespace platform {

// Window management of the host's top-level window, by messages.
class WindowManagerService final
{
public:
    static QCoro::Task<> setTitle(const QString &title);
    static QCoro::Task<> setSize(QSize size);
    static QCoro::Task<> setMinimumSize(QSize size);
    static QCoro::Task<> center();
    static QCoro::Task<> show();
    static QCoro::Task<> focus();
    static QCoro::Task<> setIcon(const QString &path);
    // Completes once the window's first frame is ready.
    static QCoro::Task<> waitUntilReadyToShow();
};

} // namespace platform
