/*
 * Wraps the credential store with a per-process memory of keys that have been read or written,
 * held in a singleton created on first use. Reads prefer the store and refresh the memory from it.
 * When the store throws or holds nothing, the remembered value answers. Writes and removals change
 * the memory first and then the store; a store failure is logged and swallowed, so later reads in
 * the run still see the change.
 */
#include "services/secure_storage_service.h"

#include "core/debug_log.h"
#include "services/platform/credential_store_service.h"

#include <QPointer>

#include <exception>

namespace {
std::unique_ptr<SecureStorageService> &slot()
{
    static std::unique_ptr<SecureStorageService> s;
    return s;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
} // namespace

SecureStorageService &SecureStorageService::instance()
{
    // The instance is built on first use. resetForTesting empties the slot, so the next call
    // builds a fresh instance with an empty memory.
    if (!slot())
        slot().reset(new SecureStorageService());
    return *slot();
}

void SecureStorageService::resetForTesting()
{
    slot().reset();
}

QCoro::Task<std::optional<QString>> SecureStorageService::read(QString key)
{
    try {
        std::optional<QString> value = co_await platform::CredentialStoreService::read(key);
        if (value) {
            m_memory.insert(key, *value);
            co_return value;
        }
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("SecureStorage read fallback (") + key + QStringLiteral("): ") +
                 errorText(e));
    }
    // Reached when the store held nothing or threw. A key written earlier in this run but absent
    // from the store still answers from memory.
    if (const auto it = m_memory.constFind(key); it != m_memory.constEnd())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<> SecureStorageService::write(QString key, QString value)
{
    m_memory.insert(key, value);
    try {
        co_await platform::CredentialStoreService::write(key, value);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("SecureStorage write fallback (") + key + QStringLiteral("): ") +
                 errorText(e));
    }
}

QCoro::Task<> SecureStorageService::remove(QString key)
{
    m_memory.remove(key);
    try {
        co_await platform::CredentialStoreService::remove(key);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("SecureStorage delete fallback (") + key + QStringLiteral("): ") +
                 errorText(e));
    }
}

QCoro::Task<std::optional<QString>> SecureStorageService::readFromStore(QString key)
{
    co_return co_await platform::CredentialStoreService::read(key);
}
