/*
 * Checks how the shared DatabaseHelper opens the business store: creating and seeding a new
 * schema, generic insert, query, update, remove and transactions, taking over a larger store found
 * at candidate paths under the parent folder, rolling back hot journals, upgrading each older
 * version, making backups, setting file permissions, and waiting on another connection's write
 * lock. Every test runs in the TempStoreTest fixture. Many tests call resetForTesting and write
 * files before the first call that opens the store, because opening, discovery and upgrade all
 * happen on that first use. The helpers below read single integers and whole table shapes back
 * through rawQuery.
 */
#include "core/app_paths.h"
#include "database/bill_listing_index.h"
#include "database/database_helper.h"
#include "database/database_migrations.h"
#include "database/payment_listing_index.h"
#include "database/sync_journal.h"
#include "format/date_time_text.h"
#include "support/crashed_store.h"
#include "support/legacy_store.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <set>
#include <thread>

namespace {

// Turns a cell into an integer whether SQLite returned it as a double or an int64. A double is
// truncated toward zero, so 15.7 gives 15. Any other alternative makes std::get throw.
std::int64_t intOf(const Value &v)
{
    if (const auto *d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    return std::get<std::int64_t>(v);
}

// Returns the first cell of the first row as an integer, so the query must produce at least one
// row. Several tests make this the first use of the helper, so opening the store happens inside
// this call.
std::int64_t scalar(const QString &sql, const std::vector<Value> &args = {})
{
    return intOf(DatabaseHelper::instance().rawQuery(sql, args).front().cells().front().second);
}

// Reads a whole file so a test can compare it byte for byte before and after an opening that must
// leave it alone.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Creates the parent folders first, because candidate paths lie several folders deep under the
// parent folder. The ASSERT_TRUE only returns from this helper, not from the calling test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Table name -> column names, and the seed rows, of the open store.
struct Shape
{
    // Keyed by table name. Column names are sorted, so a column's position in the CREATE statement
    // does not change the comparison.
    std::map<QString, QStringList> columns;
    // Seed rows ordered by id. A fresh store and an upgraded one are compared on these rows as
    // whole values.
    Rows roles, users, customers;
};

Shape shapeOfStore()
{
    DatabaseHelper &db = DatabaseHelper::instance();
    Shape shape;
    for (const Row &t : db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                   "name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = std::get<QString>(t.value(u"name"));
        QStringList cols;
        for (const Row &c : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
            cols << std::get<QString>(c.value(u"name"));
        cols.sort();
        shape.columns[name] = cols;
    }
    shape.roles = db.rawQuery(QStringLiteral("SELECT id, name, description FROM roles ORDER BY id"));
    shape.users = db.rawQuery(QStringLiteral(
        "SELECT id, username, password_hash, full_name, role_id, is_active FROM users ORDER BY id"));
    shape.customers =
        db.rawQuery(QStringLiteral("SELECT id, name, phone, notes, is_active FROM customers ORDER BY id"));
    return shape;
}

// Builds a sale_items row for the given sale with product 1. The amounts agree with each other:
// total_amount 60 minus total_cost 50 gives profit 10. Whether the insert passes the foreign key
// check depends on whether saleId names an existing sale.
Row saleItem(std::int64_t saleId)
{
    return {{QStringLiteral("sale_id"), saleId},
            {QStringLiteral("product_id"), std::int64_t{1}},
            {QStringLiteral("quantity"), 1.0},
            {QStringLiteral("unit"), QStringLiteral("kg")},
            {QStringLiteral("selling_rate"), 60.0},
            {QStringLiteral("discount"), 0.0},
            {QStringLiteral("tax"), 0.0},
            {QStringLiteral("total_amount"), 60.0},
            {QStringLiteral("total_cost"), 50.0},
            {QStringLiteral("profit"), 10.0},
            {QStringLiteral("created_at"), QStringLiteral("t")}};
}

// Adds paths to the temporary-store fixture: the live store inside supportDir, and three candidate
// stores under parentDir where an older installation may have left its data.
class DatabaseOpenTest : public TempStoreTest
{
protected:
    QString storePath() const { return QDir(supportDir()).filePath(QStringLiteral("business.db")); }
    // n counts from 1 and must be 1, 2 or 3; it picks paths[n - 1].
    QString candidate(int n) const
    {
        static const char *paths[] = {"Nimbric/Korvane Trade Desk/business.db",
                                      "Nimbric/ledgerbay/business.db", "ledgerbay/business.db"};
        return QDir(parentDir()).filePath(QString::fromLatin1(paths[n - 1]));
    }
    // Lists the backups a takeover writes beside the store. An empty list means discovery copied
    // nothing over it.
    QStringList discoveryBackups() const
    {
        return QDir(supportDir())
            .entryList({QStringLiteral("business.db.pre_discovery_backup_*")}, QDir::Files);
    }
};

} // namespace

// A first start in an empty folder must produce version 13 with foreign keys on, 18 ledger tables,
// 29 named indexes, two roles, one admin user and one customer.
TEST_F(DatabaseOpenTest, FirstStartCreatesTheFullSchemaWithSeedRows)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // Nothing exists before this call; the file only appears because of it.
    db.database();
    EXPECT_TRUE(QFileInfo::exists(storePath()));
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")), 13);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), 1);
    // The ledger's tables, besides the counts and search indexes the lists make from them.
    int tables = 0;
    // Skips tables that the listing and journal modules report as their own, so derived tables can
    // change without changing the expected 18.
    for (const Row &t : db.rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        const QString name = std::get<QString>(t.value(u"name"));
        tables += bill_listing::isDerivedTable(name) || payment_listing::isDerivedTable(name) ||
                          sync_journal::isJournalTable(name)
                      ? 0
                      : 1;
    }
    EXPECT_EQ(tables, 18);
    // Every index of the schema; more are added on every opening for the hot queries.
    const QStringList schemaIndexes =
        QStringLiteral(
            "idx_products_sku idx_products_name idx_products_category idx_vendors_name idx_vendors_phone "
            "idx_customers_name idx_customers_phone idx_purchases_vendor idx_purchases_date "
            "idx_purchases_invoice idx_purchase_items_purchase idx_purchase_items_product "
            "idx_stock_batches_product idx_stock_batches_vendor idx_stock_batches_date "
            "idx_stock_batches_active idx_stock_movements_product idx_stock_movements_batch "
            "idx_stock_movements_created idx_sales_customer idx_sales_date idx_sales_invoice "
            "idx_sale_items_sale idx_sale_items_product idx_fifo_sale idx_fifo_sale_item idx_fifo_batch "
            "idx_vendor_products_vendor idx_vendor_products_product")
            .split(QLatin1Char(' '));
    // Each index is looked up by exact name, and the streamed name shows which one is missing.
    for (const QString &index : schemaIndexes)
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                   {index}),
            1)
            << index.toStdString();
    // Guards the list itself, so a dropped name fails here instead of quietly weakening the check.
    EXPECT_EQ(schemaIndexes.size(), 29);

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM roles")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
    const Row admin = *db.queryById(QStringLiteral("users"), 1);
    EXPECT_EQ(admin.value(u"username"), Value(QStringLiteral("admin")));
    // The seeded admin has an empty password hash rather than a null one.
    EXPECT_EQ(admin.value(u"password_hash"), Value(QString()));
    EXPECT_EQ(admin.value(u"role_id"), Value(std::int64_t{1}));
    const Row staff = *db.queryById(QStringLiteral("roles"), 2);
    EXPECT_EQ(staff.value(u"name"), Value(QStringLiteral("Staff")));
    // One moment for every seed row.
    const Rows times = db.rawQuery(
        QStringLiteral("SELECT created_at FROM roles UNION SELECT updated_at FROM roles "
                       "UNION SELECT created_at FROM users UNION SELECT created_at FROM customers"));
    EXPECT_EQ(times.size(), 1u);
}

TEST_F(DatabaseOpenTest, GenericOperationsKeepColumnOrderAndBindEveryValue)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // The value is itself SQL text. It round-trips unchanged, and the customers table survives,
    // only if values are bound rather than pasted into statements.
    const QString hostile = QStringLiteral("x'); DROP TABLE customers; --");
    const std::int64_t id =
        db.insert(QStringLiteral("customers"), {{QStringLiteral("name"), hostile},
                                                {QStringLiteral("is_active"), std::int64_t{1}},
                                                {QStringLiteral("created_at"), QStringLiteral("t")},
                                                {QStringLiteral("updated_at"), QStringLiteral("t")}});
    QueryOptions options;
    // Columns are asked for in an order unlike the table's, and the result cells must come back as
    // phone, name, id.
    options.columns = {QStringLiteral("phone"), QStringLiteral("name"), QStringLiteral("id")};
    options.where = QStringLiteral("name = ?");
    options.whereArgs = {hostile};
    const Rows rows = db.query(QStringLiteral("customers"), options);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0].cells()[0].first, QStringLiteral("phone"));
    EXPECT_EQ(rows[0].cells()[1].second, Value(hostile));
    EXPECT_EQ(rows[0].cells()[2].second, Value(id));

    EXPECT_EQ(db.update(QStringLiteral("customers"), {{QStringLiteral("phone"), QStringLiteral("98")}},
                        QStringLiteral("id = ?"), {id}),
              1);
    // An update that matches no row returns 0 and does not throw.
    EXPECT_EQ(db.update(QStringLiteral("customers"), {{QStringLiteral("phone"), QStringLiteral("98")}},
                        QStringLiteral("id = ?"), {std::int64_t{999}}),
              0);
    // A missing id gives an empty optional, not an exception.
    EXPECT_FALSE(db.queryById(QStringLiteral("customers"), 999).has_value());
    EXPECT_EQ(db.remove(QStringLiteral("customers"), QStringLiteral("id = ?"), {id}), 1);
    // Back to 1: the hostile row is gone, the seed customer remains, and the table was never
    // dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
}

TEST_F(DatabaseOpenTest, TransactionCommitsOrRollsBackWholly)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    const Row vendor = {{QStringLiteral("name"), QStringLiteral("A")},
                        {QStringLiteral("created_at"), QStringLiteral("t")},
                        {QStringLiteral("updated_at"), QStringLiteral("t")}};
    // transaction returns whatever the lambda returns, here the new row's id.
    const std::int64_t id =
        db.transaction([&](Executor &tx) { return db.insert(QStringLiteral("vendors"), vendor, &tx); });
    EXPECT_GT(id, 0);

    // The outer work inserts a vendor, the nested transaction inserts a second one, and then a
    // product without a name fails. The expected count of 1 below shows that all of this work is
    // undone, including the nested step.
    EXPECT_THROW(db.transaction([&](Executor &tx) {
        db.insert(QStringLiteral("vendors"), vendor, &tx);
        // A nested step that fails takes the whole outer work with it.
        db.transaction([&](Executor &inner) { db.insert(QStringLiteral("vendors"), vendor, &inner); });
        db.insert(QStringLiteral("products"), {{QStringLiteral("sku"), QStringLiteral("only-sku")}},
                  &tx); // NOT NULL fails
    }),
                 StoreError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendors")), 1);
    // The failure must not leave the connection stuck inside an open transaction.
    EXPECT_FALSE(db.database().inTransaction());

    // A constraint error keeps SQLite's own message.
    try {
        // Outside any transaction, the same insert fails with a message that passes SQLite's text
        // through unchanged.
        db.insert(QStringLiteral("products"), {{QStringLiteral("sku"), QStringLiteral("x")}});
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_STREQ(e.what(), "NOT NULL constraint failed: products.name");
    }
}

TEST_F(DatabaseOpenTest, LegacyDiscoveryBySize)
{
    struct Case
    {
        const char *name;
        int store;      // rows of about 1 kB; -1: missing, 0: an empty file
        int c1, c2, c3; // the same; -2: a file of 500 kB that is no database
        int chosen;     // 0: nothing copied
    };
    // Sizes are compared in rows of about 1 kB. In the first case, candidate 3 holds 500 rows
    // against the store's 200, so it is copied over the store and one backup keeps the old
    // content. In the second case the store is missing and candidate 1 is an empty file, so
    // candidate 2 with 10 rows wins and no backup is made.
    const Case cases[] = {
        {"larger third candidate replaces the store", 200, -1, -1, 500, 3},
        {"missing store, empty first, second chosen", -1, 0, 10, -1, 2},
        {"equal sizes copy nothing", 300, -1, 300, -1, 0},
        {"smaller candidates copy nothing", 300, 1, 2, 3, 0},
        {"first larger candidate wins", 0, -1, 20, 30, 2},
        {"a candidate that is no database is passed over", 10, -2, 50, -1, 2},
    };
    // A count of -1 writes nothing, so the path stays missing.
    auto write = [](const QString &path, int rows, const QString &tag) {
        if (rows == 0)
            writeBytes(path, {});
        else if (rows == -2)
            writeBytes(path, QByteArray(500'000, 'x'));
        else if (rows > 0)
            writeTaggedStore(path, tag, rows);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree and a fresh helper, so no file or connection from
        // the previous case remains.
        QDir(parentDir()).removeRecursively();
        QDir().mkpath(supportDir());
        DatabaseHelper::resetForTesting();
        const int rows[] = {c.c1, c.c2, c.c3};
        for (int i = 0; i < 3; ++i)
            write(candidate(i + 1), rows[i], QStringLiteral("candidate%1").arg(i + 1));
        write(storePath(), c.store, QStringLiteral("store"));
        // Taken before opening, so both an untouched store and a backup can be compared against
        // it.
        const TaggedContent before = readTaggedStore(storePath());
        // In the equal-size case this confirms the files really have the same byte size, so the
        // case tests a tie and not a smaller candidate.
        if (c.store == 300 && c.c2 == 300) {
            ASSERT_EQ(QFileInfo(storePath()).size(), QFileInfo(candidate(2)).size());
        }

        // The first open runs discovery, and closing comes before the files are read back.
        DatabaseHelper::instance().database();
        DatabaseHelper::instance().close();

        if (c.chosen == 0) {
            EXPECT_EQ(readTaggedStore(storePath()), before);
            EXPECT_TRUE(discoveryBackups().isEmpty());
        } else {
            EXPECT_EQ(readTaggedStore(storePath()),
                      (TaggedContent{QStringLiteral("candidate%1").arg(c.chosen), rows[c.chosen - 1]}));
            // The chosen candidate is copied, so its own content stays unchanged.
            EXPECT_EQ(readTaggedStore(candidate(c.chosen)).rows, rows[c.chosen - 1]); // stays in place
            const QStringList backups = discoveryBackups();
            // A backup is expected only when the old store held rows. A missing store or an empty
            // file gets none.
            if (c.store > 0) {
                ASSERT_EQ(backups.size(), 1);
                // The name must be the prefix followed by exactly 13 more characters.
                EXPECT_EQ(backups[0].size(), QStringLiteral("business.db.pre_discovery_backup_").size() + 13);
                EXPECT_EQ(readTaggedStore(QDir(supportDir()).filePath(backups[0])), before);
            } else {
                EXPECT_TRUE(backups.isEmpty());
            }
        }
    }
}

// A crash in the middle of a write leaves a file whose bytes are only sound together with its journal.
TEST_F(DatabaseOpenTest, TakeoverRollsBackJournalsLeftByACrash)
{
    struct Case
    {
        const char *name;
        bool storeCrashed;
        bool candidateCrashed;
    };
    // Once the hot journal is on the live store and once on the third candidate. In both cases the
    // candidate's 300 rows must beat the store's 20.
    for (const Case &c : {Case{"hot journal on the current store", true, false},
                          Case{"hot journal on the older installation's store", false, true}}) {
        SCOPED_TRACE(c.name);
        QDir(parentDir()).removeRecursively();
        QDir().mkpath(supportDir());
        DatabaseHelper::resetForTesting();
        if (c.storeCrashed)
            writeCrashedStore(storePath(), QStringLiteral("mine"), 20, 150);
        else
            writeTaggedStore(storePath(), QStringLiteral("mine"), 20);
        if (c.candidateCrashed)
            writeCrashedStore(candidate(3), QStringLiteral("older"), 300, 300);
        else
            writeTaggedStore(candidate(3), QStringLiteral("older"), 300);

        // The crashed file's bytes alone are not its last commit: a copy without the journal differs.
        const QString crashed = c.storeCrashed ? storePath() : candidate(3);
        // A plain file copy carries no journal, so it shows what the file's bytes hold on their
        // own.
        const QString bare = QDir(parentDir()).filePath(QStringLiteral("bare-copy.db"));
        QFile::copy(crashed, bare);
        // The copy must not carry the committed tag. This proves the crashed file only reads
        // correctly after its journal is rolled back.
        ASSERT_NE(readTaggedStore(bare).tag,
                  c.storeCrashed ? QStringLiteral("mine") : QStringLiteral("older"));
        QFile::remove(bare);

        // Opening must roll back the journal before sizes are compared. Otherwise the wrong file
        // could be chosen or backed up.
        ASSERT_NO_THROW(DatabaseHelper::instance().database());
        DatabaseHelper::instance().close();

        EXPECT_EQ(readTaggedStore(storePath()), (TaggedContent{QStringLiteral("older"), 300}));
        const QStringList backups = discoveryBackups();
        ASSERT_EQ(backups.size(), 1);
        // The backup holds the store's last commit, tag mine with 20 rows, even when the store
        // itself was the crashed file.
        EXPECT_EQ(readTaggedStore(QDir(supportDir()).filePath(backups[0])),
                  (TaggedContent{QStringLiteral("mine"), 20}));
        // No journal is left beside the store after the takeover.
        EXPECT_FALSE(QFileInfo::exists(storePath() + QStringLiteral("-journal")));

        // The next start finds nothing larger and copies nothing again.
        DatabaseHelper::resetForTesting();
        DatabaseHelper::instance().database();
        // Still exactly one backup after a second start.
        EXPECT_EQ(discoveryBackups().size(), 1);
    }
}

TEST_F(DatabaseOpenTest, BackupOfAStoreLeftWithAHotJournalHoldsItsLastCommit)
{
    writeCrashedStore(storePath(), QStringLiteral("mine"), 20, 150);
    // Asks for a backup with no prior open. The copy must read as the last commit, 20 rows tagged
    // mine.
    const auto backup = DatabaseHelper::instance().createBackup(QStringLiteral("pre_update_v"));
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(readTaggedStore(*backup), (TaggedContent{QStringLiteral("mine"), 20}));
}

TEST_F(DatabaseOpenTest, StoreWithANegativeVersionIsRefusedAndLeftAlone)
{
    {
        // Scoped so this connection closes before the helper opens the file.
        SqliteConnection c(storePath());
        c.execute(QStringLiteral("PRAGMA user_version = -3"));
    }
    const QByteArray before = readAll(storePath());
    try {
        DatabaseHelper::instance().database();
        FAIL() << "a negative version must not open";
    } catch (const StoreError &e) {
        // The version is reported as read, and the byte comparison below shows the file was not
        // written.
        EXPECT_STREQ(e.what(), "unknown schema version -3");
    }
    EXPECT_EQ(readAll(storePath()), before);
}

TEST_F(DatabaseOpenTest, SecondInstanceCreatingTheSameNewStoreWaitsAndUsesIt)
{
    // Another instance holds the write lock and is creating the store when this one starts: this one
    // reads version 0, waits for the lock, and must then find the store made, not create it again.
    SqliteConnection other(storePath());
    // BEGIN IMMEDIATE takes the write lock at once, and the schema is created and versioned inside
    // that uncommitted transaction. Until the commit, the helper sees version 0.
    Executor otherExecutor(other);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    DatabaseMigrations::createV1(otherExecutor);
    other.execute(QStringLiteral("PRAGMA user_version = 13"));
    // Commits after 300 ms. The helper's open must wait out the lock instead of failing as busy,
    // and then read version 13.
    std::thread commit([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.execute(QStringLiteral("COMMIT"));
    });
    EXPECT_NO_THROW(DatabaseHelper::instance().database());
    commit.join();
    // Two roles and one user show the seeds were inserted once and not again by the waiting
    // instance.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM roles")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
}

TEST_F(DatabaseOpenTest, UpgradeAndTheIndexesAddedSinceCommitTogether)
{
    // A version 12 store needs an upgrade step as well as the indexes that opening adds.
    writeLegacyStore(storePath(), {.version = 12});
    {
        // A name the index added at opening needs is taken, so that step fails after the upgrade.
        SqliteConnection c(storePath());
        // Tables and indexes share one namespace in sqlite_master, so this table makes a CREATE
        // INDEX of the same name fail.
        c.execute(QStringLiteral("CREATE TABLE idx_sales_period (x INTEGER)"));
    }
    const QByteArray before = readAll(storePath());
    EXPECT_THROW(DatabaseHelper::instance().database(), StoreError);
    // The upgrade already done inside the same transaction is rolled back with the failed index.
    EXPECT_EQ(readAll(storePath()), before); // "nothing in the file was changed" holds
}

#ifndef Q_OS_WIN
TEST_F(DatabaseOpenTest, BusinessDataIsReadableByItsOwnerOnly)
{
    // A 022 mask would normally leave group and other read bits set. umask returns the old mask,
    // which is restored below.
    const mode_t previous = umask(022);
    const QString folder = QDir(parentDir()).filePath(QStringLiteral("fresh/Nimbric/Korvane Trade Desk"));
    // The folder does not exist yet, so the helper must create it and its backups folder itself.
    app_paths::setSupportDirectoryForTesting(folder);
    DatabaseHelper::resetForTesting();
    DatabaseHelper::instance().database();
    const auto backup = DatabaseHelper::instance().createBackup(QStringLiteral("x"));
    umask(previous);

    const auto ownerOnlyDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &dir : {folder, QFileInfo(*backup).absolutePath()}) {
        // Masks down to the owner, group and other bits. Directories must be exactly owner read,
        // write and search, and files exactly owner read and write.
        EXPECT_EQ(QFileInfo(dir).permissions() & (ownerOnlyDir | others), ownerOnlyDir) << dir.toStdString();
    }
    for (const QString &file : {QDir(folder).filePath(QStringLiteral("business.db")), *backup}) {
        EXPECT_EQ(QFileInfo(file).permissions() & (ownerOnlyFile | others), ownerOnlyFile)
            << file.toStdString();
    }
}
#endif

TEST_F(DatabaseOpenTest, DiscoveredStoreIsOpenedAndNotCopiedAgain)
{
    // An older installation's store, larger than the fresh one.
    writeLegacyStore(candidate(3), {.version = 12});
    DatabaseHelper &db = DatabaseHelper::instance();
    // This first use runs discovery and the upgrade. Two purchases show the candidate's data is
    // now the open store.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchases")), 2);
    db.close();
    // A fresh helper runs discovery again on its next open.
    DatabaseHelper::resetForTesting();
    // The store has grown past the candidate by its upgrade; nothing is copied at the next start.
    DatabaseHelper::instance().database();
    EXPECT_TRUE(discoveryBackups().isEmpty());
}

TEST_F(DatabaseOpenTest, ForeignKeyModeFollowsTheStoredVersion)
{
    for (int version : {1, 2, 3, 6, 12}) {
        SCOPED_TRACE(version);
        DatabaseHelper::resetForTesting();
        QFile::remove(storePath());
        writeLegacyStore(storePath(), {.version = version});
        // Versions 1 and 2 keep foreign key enforcement off after the upgrade, while 3 and later
        // turn it on. Every version ends at 13.
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA foreign_keys")), version <= 2 ? 0 : 1);
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")), 13);
    }
}

TEST_F(DatabaseOpenTest, StoreAboveCurrentVersionOpensUnchanged)
{
    {
        // Writes a store holding only one extra table and a version above 13 before the helper
        // first opens it.
        SqliteConnection c(storePath());
        c.execute(QStringLiteral("CREATE TABLE future_table (x INTEGER)"));
        c.execute(QStringLiteral("PRAGMA user_version = 20"));
    }
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")), 13);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")), 1);
}

TEST_F(DatabaseOpenTest, EveryOlderVersionUpgradesToTheSameSchemaAndSeedRows)
{
    // The reference shape comes from a newly created store.
    DatabaseHelper::instance().database();
    const Shape fresh = shapeOfStore();
    for (int version = 1; version <= 12; ++version) {
        SCOPED_TRACE(version);
        DatabaseHelper::resetForTesting();
        // The file is removed so writeLegacyStore starts from nothing.
        QFile::remove(storePath());
        writeLegacyStore(storePath(), {.version = version});
        DatabaseHelper &db = DatabaseHelper::instance();
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA user_version")), 13);

        const Shape upgraded = shapeOfStore();
        EXPECT_EQ(upgraded.columns, fresh.columns);
        EXPECT_EQ(upgraded.roles, fresh.roles);
        EXPECT_EQ(upgraded.users, fresh.users);
        EXPECT_EQ(upgraded.customers, fresh.customers);

        // History survives, notes included, and no reference points at a dropped copy.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")), 3);
        EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT notes FROM stock_movements WHERE id = 1"))
                      .front()
                      .value(u"notes"),
                  Value(QStringLiteral("first lot")));
        // A remaining quantity of 15 is read back as an integer through intOf.
        EXPECT_EQ(scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE id = 1")), 15);
        // No stored schema text may still name a temporary or renamed table left behind by an
        // upgrade step.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%_broken%' "
                                        "OR sql LIKE '%products_old%'")),
                  0);
        // An empty result means no row references a missing parent.
        EXPECT_TRUE(db.rawQuery(QStringLiteral("PRAGMA foreign_key_check")).empty());

        // New history can be written against the upgraded tables.
        const std::int64_t item = db.insert(QStringLiteral("sale_items"), saleItem(1));
        db.insert(QStringLiteral("fifo_batch_consumption"),
                  {{QStringLiteral("sale_id"), std::int64_t{1}},
                   {QStringLiteral("sale_item_id"), item},
                   {QStringLiteral("batch_id"), std::int64_t{1}},
                   {QStringLiteral("quantity_consumed"), 1.0},
                   {QStringLiteral("purchase_rate"), 50.0},
                   {QStringLiteral("total_cost"), 50.0},
                   {QStringLiteral("created_at"), QStringLiteral("t")}});
        db.insert(QStringLiteral("vendor_products"), {{QStringLiteral("vendor_id"), std::int64_t{1}},
                                                      {QStringLiteral("product_id"), std::int64_t{1}},
                                                      {QStringLiteral("created_at"), QStringLiteral("t")}});
        if (version > 2) { // enforcement is on again after the upgrade
            // Sale 99 does not exist, so the insert fails only because enforcement is on.
            EXPECT_THROW(db.insert(QStringLiteral("sale_items"), saleItem(99)), StoreError);
        }

        // Upgraded stock movements require their reference and carry the renamed indexes.
        if (version < 7) {
            // Versions below 7 carry three stock movement indexes whose names end in _new.
            EXPECT_EQ(scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'idx_stock_movements_%_new'")),
                      3);
        }
    }
}

TEST_F(DatabaseOpenTest, OpeningPaymentsAreMigratedOnceForPaidBills)
{
    struct Case
    {
        int version;
        bool existing;
        std::int64_t purchasePayments;
        std::int64_t salePayments;
    };
    // Versions 4 and 9 without an opening payment each gain one purchase payment and one sale
    // payment. Version 9 that already has one gains no second. Version 10 gains none.
    for (const Case &c :
         {Case{4, false, 1, 1}, Case{9, false, 1, 1}, Case{9, true, 1, 1}, Case{10, false, 0, 0}}) {
        SCOPED_TRACE(c.version);
        DatabaseHelper::resetForTesting();
        QFile::remove(storePath());
        writeLegacyStore(storePath(), {.version = c.version, .withOpeningPayment = c.existing});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payments WHERE reference_type = 'Purchase'")),
                  c.purchasePayments);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payments WHERE reference_type = 'Sale'")),
                  c.salePayments);
        if (c.version < 10 && !c.existing) {
            const Row p =
                DatabaseHelper::instance()
                    .rawQuery(QStringLiteral("SELECT * FROM payments WHERE reference_type = 'Purchase'"))
                    .front();
            EXPECT_EQ(p.value(u"reference_id"), Value(std::int64_t{1})); // the bill paid 0 gets none
            EXPECT_EQ(p.value(u"payment_type"), Value(QStringLiteral("Paid")));
            EXPECT_EQ(p.value(u"amount"), Value(500.0));
            // The date is stored as ISO text with milliseconds.
            EXPECT_EQ(p.value(u"payment_date"), Value(QStringLiteral("2024-03-01T00:00:00.000")));
            EXPECT_EQ(p.value(u"notes"), Value(QStringLiteral("Initial payment migrated")));
            EXPECT_TRUE(isNull(p.value(u"reference_number")));
            const Row s =
                DatabaseHelper::instance()
                    .rawQuery(QStringLiteral("SELECT * FROM payments WHERE reference_type = 'Sale'"))
                    .front();
            EXPECT_EQ(s.value(u"payment_type"), Value(QStringLiteral("Received")));
            EXPECT_EQ(s.value(u"amount"), Value(100.0));
            EXPECT_EQ(s.value(u"payment_date"), Value(QStringLiteral("2024-03-03T00:00:00.000")));
        }
    }
}

TEST_F(DatabaseOpenTest, AdministratorIsAddedOnlyToAStoreWithoutUsers)
{
    // In both runs, with or without legacy users, a user with id 1, name admin and an empty hash
    // must exist after opening.
    for (bool withUsers : {false, true}) {
        DatabaseHelper::resetForTesting();
        QFile::remove(storePath());
        writeLegacyStore(storePath(), {.version = 4, .withUsers = withUsers});
        SqliteConnection &c = DatabaseHelper::instance().database();
        Q_UNUSED(c);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE id = 1 AND username = 'admin' "
                                        "AND password_hash = ''")),
                  1);
    }
    // No role 1 either: both come back.
    DatabaseHelper::resetForTesting();
    QFile::remove(storePath());
    writeLegacyStore(storePath(), {.version = 4, .withUsers = false});
    {
        SqliteConnection c(storePath());
        // With both roles and users empty, opening restores role 1 as Admin and adds one user.
        c.execute(QStringLiteral("DELETE FROM roles"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM roles WHERE id = 1 AND name = 'Admin'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM users")), 1);
}

TEST_F(DatabaseOpenTest, FailedUpgradeLeavesTheFileAsItWas)
{
    // A null movement reference makes the rebuild of stock_movements hit its NOT NULL column.
    writeLegacyStore(storePath(), {.version = 6, .nullMovementReference = true});
    const QByteArray before = readAll(storePath());
    // Running twice shows that a failed open leaves the helper closed, and that the next use
    // repeats the whole opening and fails the same way.
    for (int attempt = 0; attempt < 2; ++attempt) { // the next use tries the whole opening again
        try {
            DatabaseHelper::instance().database();
            FAIL() << "the upgrade should fail";
        } catch (const StoreError &e) {
            EXPECT_STREQ(e.what(), "NOT NULL constraint failed: stock_movements.reference_type");
        }
        EXPECT_FALSE(DatabaseHelper::instance().isOpen());
    }
    EXPECT_EQ(readAll(storePath()), before);
    // Checked through a separate connection: the stored version is still 6.
    SqliteConnection check(storePath());
    Executor e(check);
    EXPECT_EQ(e.rawQuery(QStringLiteral("PRAGMA user_version")).front().cells().front().second,
              Value(std::int64_t{6}));
}

TEST_F(DatabaseOpenTest, CorruptFileIsReportedAndLeftAlone)
{
    // About 7 kB of text, long enough to look like a file yet not a SQLite header.
    const QByteArray garbage = QByteArray("this is not a database, just text\n").repeated(200);
    writeBytes(storePath(), garbage);
    try {
        DatabaseHelper::instance().database();
        FAIL();
    } catch (const StoreError &e) {
        EXPECT_STREQ(e.what(), "file is not a database");
    }
    // The unreadable file is neither replaced nor truncated.
    EXPECT_EQ(readAll(storePath()), garbage);
}

TEST_F(DatabaseOpenTest, BackupNamesFollowTheClock)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    // Before any open there is no store file, so no backup path is returned.
    EXPECT_FALSE(db.createBackup(QStringLiteral("x")).has_value()); // no store file yet
    db.database();
    db.insert(QStringLiteral("vendors"), {{QStringLiteral("name"), QStringLiteral("Kept")},
                                          {QStringLiteral("created_at"), QStringLiteral("t")},
                                          {QStringLiteral("updated_at"), QStringLiteral("t")}});
    struct Case
    {
        int micros;
        QString label;
        QString expected;
    };
    // With 456 microseconds, the name shows six fraction digits: milliseconds 123 followed by 456.
    // With 0 microseconds only the three millisecond digits appear.
    for (const Case &c : {Case{456, QStringLiteral("pre_neon_sync"),
                               QStringLiteral("backup_2026-01-05T14-03-07.123456_pre_neon_sync.db")},
                          Case{0, QStringLiteral("pre_update_v"),
                               QStringLiteral("backup_2026-01-05T14-03-07.123_pre_update_v.db")}}) {
        // A fixed clock makes the name predictable. The lambda captures the current case by
        // reference.
        setClockForTesting([&] {
            return ClockReading{QDateTime(QDate(2026, 1, 5), QTime(14, 3, 7, 123)), c.micros};
        });
        const auto path = db.createBackup(c.label);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, QDir(supportDir()).filePath(QStringLiteral("backups/") + c.expected));
        // The backup is itself a usable store that holds the vendor inserted above.
        SqliteConnection copy(*path);
        Executor e(copy);
        EXPECT_EQ(e.rawQuery(QStringLiteral("SELECT name FROM vendors")).size(), 1u);
    }
    // The exact 000 milliseconds stay in the name.
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 5), QTime(14, 3, 7, 0)), 0}; });
    // Zero milliseconds are written as 000, not dropped.
    EXPECT_TRUE(db.createBackup(QStringLiteral("l"))
                    ->endsWith(QStringLiteral("backup_2026-01-05T14-03-07.000_l.db")));
}

TEST_F(DatabaseOpenTest, SecondInstanceWaitsForTheOthersWrite)
{
    DatabaseHelper &db = DatabaseHelper::instance();
    db.database();
    sqlite3 *other = nullptr;
    // A raw SQLite handle stands for a second process sharing the file.
    ASSERT_EQ(sqlite3_open(storePath().toUtf8().constData(), &other), SQLITE_OK);
    // The immediate transaction takes the write lock and keeps it with an uncommitted insert.
    ASSERT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE; INSERT INTO vendors (name, created_at, updated_at) "
                           "VALUES ('other', 't', 't');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Releases the lock after 300 ms. The helper's transaction must wait rather than throw busy.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_NO_THROW(db.transaction([&](Executor &tx) {
        db.insert(QStringLiteral("vendors"),
                  {{QStringLiteral("name"), QStringLiteral("mine")},
                   {QStringLiteral("created_at"), QStringLiteral("t")},
                   {QStringLiteral("updated_at"), QStringLiteral("t")}},
                  &tx);
    }));
    release.join();
    sqlite3_close(other);
    // Both the other connection's vendor and this one's are present, so neither write was lost.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendors")), 2);
}
