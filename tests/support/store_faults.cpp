/*
 * Test helpers that make the shared store refuse work. makeStoreReadOnly switches the
 * application's connection to query-only. StoreLock opens a second SQLite connection to the same
 * file and holds a transaction open until it is destroyed, shortening the application's busy wait
 * meanwhile.
 */
#include "support/store_faults.h"

#include "database/database_helper.h"

#include <sqlite3.h>

void makeStoreReadOnly()
{
    DatabaseHelper::instance().database().execute(QStringLiteral("PRAGMA query_only = ON"));
}

StoreLock::StoreLock(Kind kind)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // The short busy timeout is set before the second connection takes its lock, so the
    // application's statements fail after about 20 ms instead of waiting.
    sqlite3_busy_timeout(db.database().handle(), 20);
    m_other = std::make_unique<SqliteConnection>(db.getDatabasePath());
    m_other->execute(kind == Kind::Write ? QStringLiteral("BEGIN IMMEDIATE")
                                         : QStringLiteral("BEGIN EXCLUSIVE"));
}

StoreLock::~StoreLock()
{
    // Rolling back releases the lock before the second connection closes. The usual timeout is put
    // back only while the application's store is still open, because setting it needs that store's
    // handle.
    m_other->execute(QStringLiteral("ROLLBACK"));
    m_other.reset();
    if (DatabaseHelper::instance().isOpen())
        sqlite3_busy_timeout(DatabaseHelper::instance().database().handle(), 5000);
}
