#pragma once

#include "database/sqlite/executor.h"

#include <QString>

// The schema: creation of a new store and the upgrade of an older one, both run inside the
// exclusive transaction that opening the store starts.
class DatabaseMigrations final
{
public:
    DatabaseMigrations() = delete;

    static void createV1(Executor &db);
    static void upgrade(Executor &db, int oldVersion);
    // Indexes the ledger's hot queries need, made on every opening when missing (see the definition).
    static void ensureLedgerIndexes(Executor &db);

    // CREATE TABLE statement of a table in its current form.
    static QString tableDefinition(const QString &table, bool ifNotExists = false);
    static const QStringList &tableNames();
    static bool tableExists(Executor &db, const QString &table);
    static bool hasColumn(Executor &db, const QString &table, const QString &column)
    {
        return _hasColumn(db, table, column);
    }

private:
    static void _createIndexes(Executor &db);
    static void _seedInitialData(Executor &db);
    static void _rebuildTable(Executor &db, const QString &table, const QString &temporary,
                              const QString &definition, const QStringList &columns);
    static bool _hasColumn(Executor &db, const QString &table, const QString &column);
    static void _migrateOpeningPayments(Executor &db);

    static void upgradeToV3(Executor &db);
    static void upgradeToV4(Executor &db);
    static void upgradeToV5(Executor &db);
    static void upgradeToV6(Executor &db);
    static void upgradeToV7(Executor &db);
    static void upgradeToV8(Executor &db);
    static void upgradeToV9(Executor &db);
    static void upgradeToV10(Executor &db);
    static void upgradeToV11(Executor &db);
    static void upgradeToV12(Executor &db);
    static void upgradeToV13(Executor &db);
};
