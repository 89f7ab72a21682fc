/*
 * Per-test fixture that points the application's support directory at a fresh temporary folder and
 * resets the database singleton before and after each test, so each test opens its own store.
 */
#include "support/temp_store.h"

#include "core/app_paths.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"

#include <QDir>

void TempStoreTest::SetUp()
{
    ASSERT_TRUE(m_root.isValid());
    QDir(m_root.path()).mkpath(QStringLiteral("support"));
    app_paths::setSupportDirectoryForTesting(supportDir());
    // The reset comes after the path change, so the next instance() opens business.db in the new
    // folder.
    DatabaseHelper::resetForTesting();
}

void TempStoreTest::TearDown()
{
    // The singleton is reset before the directory is cleared, and the clock override is cleared
    // too.
    DatabaseHelper::resetForTesting();
    app_paths::setSupportDirectoryForTesting({});
    setClockForTesting({});
}

QString TempStoreTest::supportDir() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("support"));
}
