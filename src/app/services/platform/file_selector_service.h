#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace platform {

// The host's file dialogs, by messages. Each answers the chosen path, or nullopt when the user cancels.
class FileSelectorService final
{
public:
    // Extensions are given without the dot ("json"); label names the group in the dialog ("JSON Files").
    static QCoro::Task<std::optional<QString>> openFile(const QString &label, const QStringList &extensions,
                                                        const QString &title = {});
    static QCoro::Task<std::optional<QString>>
    saveFile(const QString &suggestedName, const QString &label = {}, const QStringList &extensions = {});
    static QCoro::Task<std::optional<QString>> pickFolder(const QString &title = {});
};

} // namespace platform
