/*
 * Opens the host's file dialogs through the file-selector method channel and returns the path the
 * host answers. The three public calls differ only in the method name and the keys they put in the
 * argument map. All of them go through `choose`, which awaits the reply and turns an invalid or
 * null answer into nullopt. Defaults such as an empty title are sent as they are, and the host
 * decides what they mean.
 */
#include "services/platform/file_selector_service.h"

#include "engine/platform_channels.h"
#include "services/platform/platform_messenger.h"

#include <QVariantMap>

namespace platform {

namespace {
QCoro::Task<std::optional<QString>> choose(QString method, QVariantMap arguments)
{
    const QVariant answer = co_await channel(engine::channels::kFileSelector).invokeMethod(method, arguments);
    if (!answer.isValid() || answer.isNull())
        co_return std::nullopt;
    // Any other answer is converted to text by QVariant's rules; a reply that is not a string is
    // not rejected here.
    co_return answer.toString();
}
} // namespace

QCoro::Task<std::optional<QString>>
FileSelectorService::openFile(const QString &label, const QStringList &extensions, const QString &title)
{
    return choose(QStringLiteral("openFile"), {{QStringLiteral("label"), label},
                                               {QStringLiteral("extensions"), extensions},
                                               {QStringLiteral("title"), title}});
}

QCoro::Task<std::optional<QString>> FileSelectorService::saveFile(const QString &suggestedName,
                                                                  const QString &label,
                                                                  const QStringList &extensions)
{
    return choose(QStringLiteral("saveFile"), {{QStringLiteral("suggestedName"), suggestedName},
                                               {QStringLiteral("label"), label},
                                               {QStringLiteral("extensions"), extensions}});
}

QCoro::Task<std::optional<QString>> FileSelectorService::pickFolder(const QString &title)
{
    return choose(QStringLiteral("pickFolder"), {{QStringLiteral("title"), title}});
}

} // namespace platform
