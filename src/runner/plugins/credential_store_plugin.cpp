/*
 * Serves the credential store channel. Each message is checked for a known method and a non-empty
 * key. A keychain job for that key, under one fixed service name, is then started and awaited
 * until it signals finished. Its outcome becomes the answer or a PlatformError.
 */
#include "runner/plugins/credential_store_plugin.h"

#include "engine/platform_channels.h"
#include "engine/plugin_registrar.h"

#include <QVariantMap>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace runner::plugins {

namespace {

const QString kServiceName = QStringLiteral("Korvane Trade Desk");

struct JobDeleter
{
    // deleteLater defers destruction to the event loop, so the job is not destroyed while it may
    // still be emitting finished.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template<typename Job> using JobPtr = std::unique_ptr<Job, JobDeleter>;

template<typename Job> JobPtr<Job> makeJob(const QString &key)
{
    JobPtr<Job> job(new Job(kServiceName));
    // The job would otherwise delete itself on finishing; kept alive, its error and data stay
    // readable and JobPtr alone owns it.
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

QCoro::Task<> runJob(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    // The error text names the store's trouble, never the value.
    throw engine::PlatformError(QStringLiteral("credential-store-error"), job.errorString());
}

QCoro::Task<QVariant> handle(QString method, QVariantMap arguments)
{
    // The method is checked before the key, so an unknown method reports unimplemented even
    // without a key.
    if (method != QLatin1String("read") && method != QLatin1String("write") &&
        method != QLatin1String("delete"))
        throw engine::PlatformError(QStringLiteral("unimplemented"),
                                    QStringLiteral("Unknown credential store method %1").arg(method));
    const QString key = arguments.value(QStringLiteral("key")).toString();
    // A missing key, or arguments that are not a map and so become an empty map, read as empty and
    // are rejected here.
    if (key.isEmpty())
        throw engine::PlatformError(QStringLiteral("invalid-argument"), QStringLiteral("No key given"));

    if (method == QLatin1String("read")) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(key);
        co_await runJob(job.get());
        // A key that is not stored is no error: it answers null.
        if (job->error() == QKeychain::EntryNotFound)
            co_return QVariant();
        if (job->error() != QKeychain::NoError)
            fail(*job);
        co_return job->textData();
    }
    if (method == QLatin1String("write")) {
        auto job = makeJob<QKeychain::WritePasswordJob>(key);
        // A missing value is stored as an empty string.
        job->setTextData(arguments.value(QStringLiteral("value")).toString());
        co_await runJob(job.get());
        if (job->error() != QKeychain::NoError)
            fail(*job);
        co_return QVariant();
    }
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await runJob(job.get());
    // Deleting what is not there leaves the store as asked.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job);
    co_return QVariant();
}

} // namespace

void registerCredentialStorePlugin(engine::PluginRegistrar *registrar)
{
    registrar->messenger()->setHandler(
        QString::fromLatin1(engine::channels::kCredentialStore),
        [](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
            // The lambda only adapts the channel's signature; all checks and errors come from
            // handle.
            co_return co_await handle(method, arguments.toMap());
        });
}

} // namespace runner::plugins
