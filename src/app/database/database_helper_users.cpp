/*
 * Reads and writes users rows through DatabaseHelper's generic insert, update and query calls.
 * Every method first calls _ensureGoogleAuthColumns so that the google_id, email and avatar_url
 * columns exist before a model map is written or read. Lookups that can match several rows ask for
 * the lowest id, with a limit of one, through firstWhere, and firstUser turns an empty result into
 * no user.
 */
#include "database/database_helper.h"

#include "core/debug_log.h"

#include <QSet>

namespace {

const QString kUsers = QStringLiteral("users");

// Only the first row is used; an empty result gives std::nullopt.
std::optional<UserModel> firstUser(const Rows &rows)
{
    if (rows.empty())
        return std::nullopt;
    return UserModel::fromMap(rows.front());
}

// Ordering by id with a limit of 1 makes the oldest matching row win when several match.
QueryOptions firstWhere(QString where, std::vector<Value> args)
{
    QueryOptions options;
    options.where = std::move(where);
    options.whereArgs = std::move(args);
    options.orderBy = QStringLiteral("id");
    options.limit = 1;
    return options;
}

} // namespace

void DatabaseHelper::_ensureGoogleAuthColumns()
{
    try {
        QSet<QString> columns;
        for (const Row &row : rawQuery(QStringLiteral("PRAGMA table_info(users)"))) {
            if (const auto *name = std::get_if<QString>(row.find(u"name")))
                columns.insert(*name);
        }
        if (columns.isEmpty())
            return; // no users table: nothing to add to
        if (!columns.contains(QStringLiteral("google_id"))) {
            database().execute(QStringLiteral("ALTER TABLE users ADD COLUMN google_id TEXT"));
            database().execute(
                QStringLiteral("CREATE INDEX IF NOT EXISTS idx_users_google_id ON users(google_id)"));
        }
        if (!columns.contains(QStringLiteral("email"))) {
            database().execute(QStringLiteral("ALTER TABLE users ADD COLUMN email TEXT"));
            database().execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_users_email ON users(email)"));
        }
        if (!columns.contains(QStringLiteral("avatar_url")))
            database().execute(QStringLiteral("ALTER TABLE users ADD COLUMN avatar_url TEXT"));
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("[DatabaseHelper] Google sign-in columns not added: ") +
                 QString::fromUtf8(e.what()));
    }
}

UserModel DatabaseHelper::createUser(const UserModel &user)
{
    _ensureGoogleAuthColumns();
    UserModel created = user;
    // The returned copy carries the id that insert reports.
    created.id = insert(kUsers, user.toMap());
    return created;
}

int DatabaseHelper::updateUser(const UserModel &user)
{
    _ensureGoogleAuthColumns();
    // A user without an id returns 0 without touching the store.
    if (!user.id)
        return 0;
    return update(kUsers, user.toMap(), QStringLiteral("id = ?"), {*user.id});
}

std::optional<UserModel> DatabaseHelper::getUserById(std::int64_t id)
{
    _ensureGoogleAuthColumns();
    const auto row = queryById(kUsers, id);
    if (!row)
        return std::nullopt;
    return UserModel::fromMap(*row);
}

std::optional<UserModel> DatabaseHelper::getUserByUsername(const QString &username)
{
    _ensureGoogleAuthColumns();
    return firstUser(query(kUsers, firstWhere(QStringLiteral("username = ?"), {username})));
}

std::optional<UserModel> DatabaseHelper::getUserByEmail(const QString &email)
{
    _ensureGoogleAuthColumns();
    const QString address = email.trimmed().toLower();
    return firstUser(query(
        kUsers, firstWhere(QStringLiteral("LOWER(email) = ? OR LOWER(username) = ?"), {address, address})));
}

std::optional<UserModel> DatabaseHelper::getUserByGoogleId(const QString &googleId)
{
    _ensureGoogleAuthColumns();
    return firstUser(query(kUsers, firstWhere(QStringLiteral("google_id = ?"), {googleId})));
}
