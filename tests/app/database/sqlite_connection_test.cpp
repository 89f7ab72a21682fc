/*
 * Checks that prepared statements from SqliteConnection stay independent when the same SQL is
 * prepared twice, and stay usable while many other statements come and go. The tests use Statement
 * directly and also go through Executor::rawQuery. Each test gets a fresh database file in a
 * temporary directory, seeded with three rows: two with k = 1 ('a', 'b') and one with k = 2 ('c').
 */
#include "database/sqlite/executor.h"
#include "database/sqlite/sqlite_connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SqliteConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // m_db is declared after m_dir, so it is destroyed first and closes the file before the
        // temporary directory is removed.
        m_db = std::make_unique<SqliteConnection>(m_dir.filePath(QStringLiteral("t.db")));
        // One execute call carries both the CREATE and the INSERT, and every test below relies on
        // exactly these three rows.
        m_db->execute(QStringLiteral(
            "CREATE TABLE t (k INTEGER, v TEXT); INSERT INTO t VALUES (1, 'a'), (1, 'b'), (2, 'c')"));
    }
    QTemporaryDir m_dir;
    std::unique_ptr<SqliteConnection> m_db;
};

} // namespace

TEST_F(SqliteConnectionTest, TwoLiveStatementsOfTheSameSqlNeverShareOneHandle)
{
    const QString sql = QStringLiteral("SELECT v FROM t WHERE k = ? ORDER BY v");
    Statement outer = m_db->prepare(sql);
    outer.bind(1, std::int64_t{1}); // bound, not yet stepped
    {
        // The SQL text is the same as outer's, and outer is still alive, so inner must get its own
        // handle rather than the one outer holds.
        Statement inner = m_db->prepare(sql);
        inner.bind(1, std::int64_t{2});
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(inner.column(0), Value(QStringLiteral("c")));
    } // its reset must not wipe the outer statement's binding
    // Both k = 1 rows come back ordered by v, 'a' then 'b'. A cleared binding would leave the
    // parameter NULL, k = NULL matches nothing, and the result would be empty.
    Rows rows = outer.all();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(u"v"), Value(QStringLiteral("b")));

    // Once both are let go the cached statement serves again, with fresh bindings.
    Executor executor(*m_db);
    // k = 1 matches two seeded rows and k = 2 matches one, so each call must apply its own
    // arguments.
    EXPECT_EQ(executor.rawQuery(sql, {std::int64_t{1}}).size(), 2u);
    EXPECT_EQ(executor.rawQuery(sql, {std::int64_t{2}}).size(), 1u);
}

TEST_F(SqliteConnectionTest, ManyDifferentStatementsStayCorrectPastTheCacheLimit)
{
    Executor executor(*m_db);
    // Each pass builds different SQL text, so no statement repeats. For example, i = 7 gives
    // "SELECT 7 + k ...", and with k = 2 the result is 9.
    for (int i = 0; i < 500; ++i) {
        const Rows rows = executor.rawQuery(QStringLiteral("SELECT %1 + k AS n FROM t WHERE k = ?").arg(i),
                                            {std::int64_t{2}});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value(u"n"), Value(std::int64_t{i + 2}));
    }
    // Statements held while others are let go stay valid.
    Statement held = m_db->prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
    // 300 more distinct statements are run while held is still unstepped; held must survive them.
    for (int i = 0; i < 300; ++i)
        executor.rawQuery(QStringLiteral("SELECT %1").arg(i));
    ASSERT_TRUE(held.step());
    // COUNT(*) over the three seeded rows.
    EXPECT_EQ(held.column(0), Value(std::int64_t{3}));
}
