/*
 * Forwards reads, writes and deletions of credentials to the host over the credential-store method
 * channel. Each public call packs the key, and for writes the value, into an argument map, and
 * `call` sends it and awaits the answer. `write` and `remove` discard the answer, so only a thrown
 * error reports their failure.
 */
#include "services/platform/credential_store_service.h"

#include "engine/platform_channels.h"
#include "services/platform/platform_messenger.h"

#include <QVariantMap>

namespace platform {

namespace {
QCoro::Task<QVariant> call(QString method, QVariantMap arguments)
{
    co_return co_await channel(engine::channels::kCredentialStore).invokeMethod(method, arguments);
}

QCoro::Task<std::optional<QString>> readValue(QVariantMap arguments)
{
    const QVariant answer = co_await call(QStringLiteral("read"), std::move(arguments));
    // An invalid answer and a null one both mean nothing is stored, so a stored empty string still
    // comes back as a value rather than nullopt.
    if (!answer.isValid() || answer.isNull())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<> change(QString method, QVariantMap arguments)
{
    co_await call(std::move(method), std::move(arguments));
}
} // namespace

QCoro::Task<std::optional<QString>> CredentialStoreService::read(const QString &key)
{
    return readValue({{QStringLiteral("key"), key}});
}

QCoro::Task<> CredentialStoreService::write(const QString &key, const QString &value)
{
    return change(QStringLiteral("write"), {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
}

QCoro::Task<> CredentialStoreService::remove(const QString &key)
{
    return change(QStringLiteral("delete"), {{QStringLiteral("key"), key}});
}

} // namespace platform
