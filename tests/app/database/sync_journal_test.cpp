/*
 * Checks the sync journal. Changes are written to sync_changes only for product rows covered by
 * the per-table watch set with sync_journal::watchUpTo, and sync_journal::ensure rebuilds that
 * watch from sync_metadata when the sync_watch table is missing. LedgerTest supplies db() and
 * addProduct. Helpers here open an Executor on the same database and read the journal back in seq
 * order as (table, row, change) tuples.
 */
#include "database/sync_journal.h"
#include "support/ledger_fixture.h"

#include <gtest/gtest.h>

namespace {

class SyncJournalTest : public LedgerTest
{
protected:
    // Wraps the same database that db() queries, so watch changes made through it affect later
    // writes through db().
    Executor executor() { return Executor(db().database()); }
    // (table, row, change) in journal order.
    std::vector<std::tuple<QString, std::int64_t, QString>> journal()
    {
        std::vector<std::tuple<QString, std::int64_t, QString>> rows;
        // Ordering by seq gives the entries in the order they were recorded, which the expected
        // vectors below depend on.
        for (const Row &row : db().rawQuery(
                 QStringLiteral("SELECT table_name, row_id, change FROM sync_changes ORDER BY seq")))
            rows.emplace_back(std::get<QString>(row.value(u"table_name")),
                              std::get<std::int64_t>(row.value(u"row_id")),
                              std::get<QString>(row.value(u"change")));
        return rows;
    }
};

} // namespace

TEST_F(SyncJournalTest, OnlyChangesToRowsTheCloudHoldsAreJournaled)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    EXPECT_TRUE(journal().empty()); // a store that never synced keeps no journal
    Executor ex = executor();
    sync_journal::watchUpTo(ex, QStringLiteral("products"), rice);
    // A lower id after a higher one leaves the watch at rice.
    sync_journal::watchUpTo(ex, QStringLiteral("products"), rice - 1); // never goes down
    EXPECT_EQ(sync_journal::watchedId(ex, QStringLiteral("products")), rice);

    // Both rows change, but only rice is covered by the watch, so dal's update leaves no entry.
    db().rawQuery(QStringLiteral("UPDATE products SET name = 'Rice 1' WHERE id IN (?, ?)"), {rice, dal});
    db().rawQuery(QStringLiteral("DELETE FROM products WHERE id = ?"), {rice});
    // A newly added product is not covered by the watch either, so it adds nothing.
    addProduct(QStringLiteral("Oats"));
    using Entry = std::tuple<QString, std::int64_t, QString>;
    // The update is recorded as "upsert" and the delete as "delete", both for rice and in that
    // order.
    EXPECT_EQ(journal(), (std::vector<Entry>{{QStringLiteral("products"), rice, QStringLiteral("upsert")},
                                             {QStringLiteral("products"), rice, QStringLiteral("delete")}}));
}

TEST_F(SyncJournalTest, AStoreThatSyncedBeforeTheJournalWatchesWhatItSent)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    Executor ex = executor();
    // Removing sync_watch and recording rice as last synced in sync_metadata sets up a store that
    // synced but never had a watch.
    ex.execute(QStringLiteral("DROP TABLE sync_watch"));
    ex.execute(QStringLiteral("INSERT INTO sync_metadata (table_name, last_synced_id, updated_at) "
                              "VALUES ('products', ?, '2026-01-01')"),
               {rice});
    // ensure must take the watched id from last_synced_id for products.
    sync_journal::ensure(ex);
    EXPECT_EQ(sync_journal::watchedId(ex, QStringLiteral("products")), rice);
    db().rawQuery(QStringLiteral("UPDATE products SET unit = 'bag' WHERE id = ?"), {rice});
    // The one update to rice is now journaled.
    EXPECT_EQ(journal().size(), 1u);
}
