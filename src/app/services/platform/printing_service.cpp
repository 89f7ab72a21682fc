/*
 * Sends the bytes of a finished PDF, with a job or file name, over the host's printing channel and
 * returns the host's yes-or-no answer.
 */
#include "services/platform/printing_service.h"

#include "engine/platform_channels.h"
#include "services/platform/platform_messenger.h"

#include <QVariantMap>

namespace platform {

namespace {
QCoro::Task<bool> call(QString method, QVariantMap arguments)
{
    const QVariant answer = co_await channel(engine::channels::kPrinting).invokeMethod(method, arguments);
    // A missing or null answer converts to false, the same result as a declined request.
    co_return answer.toBool();
}
} // namespace

QCoro::Task<bool> PrintingService::printPdf(const QByteArray &document, const QString &jobName)
{
    return call(QStringLiteral("printPdf"),
                {{QStringLiteral("document"), document}, {QStringLiteral("jobName"), jobName}});
}

QCoro::Task<bool> PrintingService::shareOrSave(const QByteArray &document, const QString &fileName)
{
    return call(QStringLiteral("shareOrSave"),
                {{QStringLiteral("document"), document}, {QStringLiteral("fileName"), fileName}});
}

} // namespace platform
