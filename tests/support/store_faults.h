#pragma once

#include "database/sqlite/sqlite_connection.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Ways the application's store refuses work, for tests that show a refused operation changes nothing.

// The application's connection (opened if need be) refuses every write: "attempt to write a readonly
// database".
void makeStoreReadOnly();

// Another connection holds the store's write lock (or, exclusive, every lock) while this lives; the
// application's connection gives up after a few milliseconds instead of seconds: "database is locked".
class StoreLock final
{
public:
    enum class Kind
    {
        Write,
        Exclusive
    };
    explicit StoreLock(Kind kind = Kind::Write);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    std::unique_ptr<SqliteConnection> m_other;
};

// The controller's isLoading() at each of its change notifications.
template<typename Controller> class LoadingRecorder final
{
public:
    explicit LoadingRecorder(Controller &controller)
    {
        QObject::connect(&controller, &Controller::changed, &m_context,
                         [this, &controller] { m_states.push_back(controller.isLoading()); });
    }
    const std::vector<bool> &states() const { return m_states; }
    void clear() { m_states.clear(); }

private:
    QObject m_context;
    std::vector<bool> m_states;
};
