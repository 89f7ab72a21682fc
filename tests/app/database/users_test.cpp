#include "database/database_helper.h"
#include "support/qt_printers.h"
#include "support/temp_store.h"

namespace {

class UsersTest : public TempStoreTest
{
protected:
    QStringList userColumns()
    {
        QStringList names;
        for (const Row &row : DatabaseHelper::instance().rawQuery(QStringLiteral("PRAGMA table_info(users)")))
            names.append(std::get<QString>(row.value(u"name")));
        return names;
    }
};

} // namespace

TEST_F(UsersTest, GoogleColumnsAreAddedOnFirstUseAndUsersRoundTrip)
{
    DatabaseHelper &store = DatabaseHelper::instance();
    // Opening the database alone must not add the Google columns, as the next line checks.
    store.database();
    EXPECT_FALSE(userColumns().contains(QStringLiteral("google_id")));

    UserModel user;
    user.username = QStringLiteral("Asha.K");
    user.fullName = QStringLiteral("Asha K");
    user.passwordHash = QStringLiteral("x");
    user.roleId = 2;
    user.email = QStringLiteral("asha@shop.in");
    user.googleId = QStringLiteral("g-1");
    const UserModel created = store.createUser(user);
    // createUser hands back the user with its new id filled in; the later lookups all use it.
    ASSERT_TRUE(created.id);
    for (const char *column : {"google_id", "email", "avatar_url"})
        EXPECT_TRUE(userColumns().contains(QString::fromLatin1(column))) << column;
    // Both index names must be present in sqlite_master after the first createUser.
    EXPECT_EQ(store
                  .rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN "
                                           "('idx_users_google_id', 'idx_users_email')"))
                  .size(),
              2u);

    EXPECT_EQ(store.getUserById(*created.id)->fullName, QStringLiteral("Asha K"));
    EXPECT_EQ(store.getUserByGoogleId(QStringLiteral("g-1"))->id, created.id);
    EXPECT_FALSE(store.getUserByGoogleId(QStringLiteral("g-2")));
    // User names are exact; addresses and user names found by address ignore case.
    EXPECT_TRUE(store.getUserByUsername(QStringLiteral("Asha.K")));
    EXPECT_FALSE(store.getUserByUsername(QStringLiteral("asha.k")));
    // Surrounding spaces are ignored as well as case.
    EXPECT_EQ(store.getUserByEmail(QStringLiteral("  ASHA@Shop.IN "))->id, created.id);
    EXPECT_EQ(store.getUserByEmail(QStringLiteral("asha.k"))->id, created.id);
    EXPECT_FALSE(store.getUserByEmail(QStringLiteral("nobody@shop.in")));

    // Starting from the stored copy keeps every field not set here at its saved value.
    UserModel changed = *store.getUserById(*created.id);
    changed.isActive = false;
    changed.avatarUrl = QStringLiteral("https://img.example/a.png");
    // updateUser is expected to report 1, the one row changed.
    EXPECT_EQ(store.updateUser(changed), 1);
    const UserModel reread = *store.getUserById(*created.id);
    EXPECT_FALSE(reread.isActive);
    EXPECT_EQ(reread.avatarUrl, QStringLiteral("https://img.example/a.png"));
}
