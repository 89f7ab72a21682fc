#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The AI keys in the operating system's credential store, with an in-memory copy that keeps the
// features working for the rest of the run when the store fails. Never logs a value.
class SecureStorageService final
{
    Q_DISABLE_COPY_MOVE(SecureStorageService)

public:
    static SecureStorageService &instance();
    static void resetForTesting();

    // The store's value (remembered), else the remembered one; a failing store is logged.
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<> write(QString key, QString value);
    // `delete` is a C++ keyword.
    QCoro::Task<> remove(QString key);
    // The store's own answer, without the memory copy: throws when the store fails.
    QCoro::Task<std::optional<QString>> readFromStore(QString key);

private:
    SecureStorageService() = default;

    QHash<QString, QString> m_memory;
};
