#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace platform {

// The operating system's credential store, by messages. Failures of the store throw engine::PlatformError.
class CredentialStoreService final
{
public:
    // nullopt when the store holds nothing under the key.
    static QCoro::Task<std::optional<QString>> read(const QString &key);
    static QCoro::Task<> write(const QString &key, const QString &value);
    // Deleting a key that is not there succeeds.
    static QCoro::Task<> remove(const QString &key);
};

} // namespace platform
