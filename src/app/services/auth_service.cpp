/*
 * Keeps the signed-in user for the application and carries out local and Google sign-in,
 * registration, password change and logout. Every path that signs someone in ends in _signIn,
 * which sets m_user and current_user, writes the session file and notifies listeners; init
 * restores that file at start. Password work runs on workers through hashOffThread and
 * verifyOffThread. After each co_await, a QPointer to the service is checked so that a service
 * destroyed meanwhile is not touched. Failures come back as a message for the user; std::nullopt
 * means success, or that the service went away.
 */
#include "services/auth_service.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/current_user.h"
#include "core/debug_log.h"
#include "core/private_files.h"
#include "database/database_helper.h"
#include "format/date_time_text.h"
#include "services/auth/password_hasher.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace {

std::unique_ptr<AuthService> &slot()
{
    // The single instance lives in this function-local pointer. resetForTesting can empty it, so
    // the next instance() call builds a fresh service.
    static std::unique_ptr<AuthService> s;
    return s;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

qsizetype characters(const QString &text)
{
    // Counts code points, so a character outside the Basic Multilingual Plane counts once even
    // though it takes two QChars.
    return text.toUcs4().size();
}

// A name typed by the user, short enough to quote in a message. The cut falls between two characters as
// the reader sees them, never inside a surrogate pair or before a combining mark.
QString quoted(const QString &name)
{
    constexpr int kShown = 64;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        // On reaching the 64th grapheme, position is that grapheme's end. Any text beyond it is
        // cut there and an ellipsis is added; a name of exactly 64 graphemes comes back whole.
        if (++count == kShown) {
            const qsizetype end = graphemes.position();
            return end < name.size() ? name.left(end) + QChar(0x2026) : name;
        }
    }
    return name;
}

// PBKDF2 runs on a worker so the window keeps drawing.
QCoro::Task<QString> hashOffThread(QString password)
{
    // A failure on the worker becomes an empty string and is rethrown here after the await. A real
    // hash is never empty.
    QFuture<QString> future = QtConcurrent::run([password]() -> QString {
        try {
            return password_hasher::hash(password);
        } catch (...) {
            return {};
        }
    });
    const QString hashed = co_await future;
    if (hashed.isEmpty())
        throw std::runtime_error("the password could not be hashed");
    co_return hashed;
}

QCoro::Task<password_hasher::Match> verifyOffThread(QString password, QString stored)
{
    // Any exception during verification counts as no match.
    QFuture<password_hasher::Match> future = QtConcurrent::run([password, stored] {
        try {
            return password_hasher::verify(password, stored);
        } catch (...) {
            return password_hasher::Match::No;
        }
    });
    co_return co_await future;
}

} // namespace

AuthService &AuthService::instance()
{
    if (!slot())
        slot().reset(new AuthService());
    return *slot();
}

void AuthService::resetForTesting()
{
    slot().reset();
    current_user::clear();
}

std::int64_t AuthService::currentUserId() const
{
    // Falls back to 1 when nobody is signed in or the user has no id.
    return m_user && m_user->id ? *m_user->id : 1;
}

QString AuthService::sessionFilePath()
{
    // With no support directory the path is empty, and saving, restoring and clearing the session
    // then do nothing.
    const QString support = app_paths::supportDirectory();
    if (support.isEmpty())
        return {};
    return support + QStringLiteral("/auth_session.json");
}

void AuthService::setGoogleSignInForTesting(GoogleSignInSettings settings, BrowserOpener openBrowser)
{
    m_googleSettings = std::move(settings);
    m_openBrowser = std::move(openBrowser);
}

QCoro::Task<> AuthService::init()
{
    if (m_initialised)
        co_return;
    QPointer<AuthService> self(this);
    // When an initial admin password is configured and user 1 has no password yet, that password
    // is hashed and stored before the session is restored. An existing hash is left alone.
    const QString initial = AppConfig::adminInitialPassword().value_or(QString());
    if (!initial.isEmpty()) {
        try {
            std::optional<UserModel> admin = DatabaseHelper::instance().getUserById(1);
            if (admin && admin->passwordHash.isEmpty()) {
                const QString hashed = co_await hashOffThread(initial);
                // The service may have been destroyed during the hashing, as resetForTesting can
                // do, so nothing further touches it.
                if (!self)
                    co_return;
                admin->passwordHash = hashed;
                admin->updatedAt = nowLocal();
                DatabaseHelper::instance().updateUser(*admin);
            }
        } catch (const std::exception &e) {
            debugLog(QStringLiteral("Error restoring auth session: ") + errorText(e));
        }
    }
    _restoreSession();
    m_initialised = true;
    notifyListeners();
}

QCoro::Task<> AuthService::reinit()
{
    // Clearing the flag makes init run all its steps again instead of returning at once.
    m_initialised = false;
    co_await init();
}

void AuthService::_restoreSession()
{
    try {
        const QString path = sessionFilePath();
        if (path.isEmpty() || !QFile::exists(path))
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        const nlohmann::json record = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
        // The file holds {"userId": n, ...}, and without an integer userId it is ignored. A user
        // who is missing or inactive stays signed out. Read and parse failures are logged, not
        // raised.
        if (!record.is_object() || !record.contains("userId") || !record["userId"].is_number_integer())
            return;
        const auto user = DatabaseHelper::instance().getUserById(record["userId"].get<std::int64_t>());
        if (user && user->isActive) {
            m_user = user;
            current_user::set(currentUserId());
        }
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error restoring auth session: ") + errorText(e));
    }
}

void AuthService::_saveSession(const UserModel &user)
{
    try {
        const QString path = sessionFilePath();
        if (path.isEmpty())
            return;
        nlohmann::ordered_json record;
        // A user without an id is written as 0.
        record["userId"] = user.id.value_or(0);
        record["username"] = user.username.toStdString();
        record["loggedInAt"] = toIsoText(nowLocal()).toStdString();
        const std::string text = record.dump();
        // QSaveFile writes to a temporary file and replaces the session file only on commit, so a
        // failed write leaves the previous file intact. restrictToOwner runs only after a
        // successful commit.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        restrictToOwner(path);
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("Error saving auth session: ") + errorText(e));
    }
}

void AuthService::_clearSession()
{
    const QString path = sessionFilePath();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.remove())
        debugLog(QStringLiteral("Error clearing auth session: ") + file.errorString());
}

void AuthService::_signIn(const UserModel &user)
{
    // By the time notifyListeners runs, m_user, current_user and the session file all reflect the
    // new user.
    m_user = user;
    current_user::set(currentUserId());
    _saveSession(user);
    notifyListeners();
}

QCoro::Task<AuthService::Message> AuthService::login(QString username, QString password)
{
    username = username.trimmed();
    // Both fields are trimmed, so leading or trailing spaces typed in a password are not part of
    // it.
    password = password.trimmed();
    if (username.isEmpty())
        co_return QStringLiteral("Please enter your username.");
    if (password.isEmpty())
        co_return QStringLiteral("Please enter your password.");

    QPointer<AuthService> self(this);
    QString failure;
    try {
        DatabaseHelper &store = DatabaseHelper::instance();
        std::optional<UserModel> user = store.getUserByUsername(username);
        if (!user)
            co_return QStringLiteral("No account found with username \"") + quoted(username) +
                QStringLiteral("\". Please check or register first.");
        if (!user->isActive)
            co_return QStringLiteral("This account is currently deactivated.");
        // Whether the account exists and is active is settled before the password is checked.
        const password_hasher::Match match = co_await verifyOffThread(password, user->passwordHash);
        if (!self)
            co_return std::nullopt;
        if (match == password_hasher::Match::No)
            co_return QStringLiteral("Incorrect password. Please try again.");
        // A clear-text stored password that matched is replaced by a hashed form before signing
        // in.
        if (match == password_hasher::Match::YesInClear) {
            const QString hashed = co_await hashOffThread(password);
            if (!self)
                co_return std::nullopt;
            user->passwordHash = hashed;
            user->updatedAt = nowLocal();
            store.updateUser(*user);
        }
        _signIn(*user);
        co_return std::nullopt;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    debugLog(QStringLiteral("Login error: ") + failure);
    co_return QStringLiteral("Login failed due to a database error: ") + failure;
}

QCoro::Task<AuthService::Message> AuthService::registerUser(QString fullName, QString username,
                                                            QString password)
{
    fullName = fullName.trimmed();
    username = username.trimmed();
    password = password.trimmed();
    if (fullName.isEmpty())
        co_return QStringLiteral("Please enter your full name or store name.");
    if (characters(fullName) > kMaxFullNameLength)
        co_return QStringLiteral("Full name must be at most %1 characters.").arg(kMaxFullNameLength);
    // Lengths are counted in code points: a username made of two characters that each need a
    // surrogate pair counts as 2 and is refused.
    if (characters(username) < 3)
        co_return QStringLiteral("Username must be at least 3 characters.");
    if (characters(username) > kMaxUsernameLength)
        co_return QStringLiteral("Username must be at most %1 characters.").arg(kMaxUsernameLength);
    if (characters(password) < 4)
        co_return QStringLiteral("Password must be at least 4 characters.");
    if (characters(password) > kMaxPasswordLength)
        co_return QStringLiteral("Password must be at most %1 characters.").arg(kMaxPasswordLength);

    QPointer<AuthService> self(this);
    QString failure;
    try {
        DatabaseHelper &store = DatabaseHelper::instance();
        if (store.getUserByUsername(username))
            co_return QStringLiteral("Username \"") + username +
                QStringLiteral("\" is already taken. Please choose another username.");
        UserModel user;
        user.fullName = fullName;
        user.username = username;
        user.passwordHash = co_await hashOffThread(password);
        if (!self)
            co_return std::nullopt;
        // New accounts get role 1 and start active. The record returned by createUser is the one
        // that gets signed in.
        user.roleId = 1;
        user.isActive = true;
        user.createdAt = nowLocal();
        user.updatedAt = user.createdAt;
        _signIn(store.createUser(user));
        co_return std::nullopt;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    debugLog(QStringLiteral("Registration error: ") + failure);
    co_return QStringLiteral("Registration failed: ") + failure;
}

QCoro::Task<AuthService::Message> AuthService::signInWithGoogle()
{
    const QString prefix = QStringLiteral("Google sign-in failed: ");
    // While the flow runs, m_google points at it on this coroutine's frame. That lets a second
    // call be refused and lets cancelGoogleSignIn reach the flow.
    if (m_google)
        co_return prefix + QStringLiteral("a Google sign-in is already waiting for the browser");

    QPointer<AuthService> self(this);
    // Settings and a browser given through setGoogleSignInForTesting take precedence over the
    // configuration and the system browser.
    GoogleSignIn flow(m_googleSettings.value_or(GoogleSignInSettings::fromConfig()),
                      m_openBrowser ? m_openBrowser : GoogleSignIn::systemBrowser());
    m_google = &flow;
    std::optional<GoogleIdentity> identity;
    QString failure;
    try {
        identity = co_await flow.run();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // If the service went away during the flow, it is left untouched and nothing is reported.
    if (!self)
        co_return std::nullopt;
    m_google = nullptr;

    if (identity) {
        try {
            DatabaseHelper &store = DatabaseHelper::instance();
            // An account is found by Google subject first. Failing that, an account with the same
            // email is linked by storing the subject and email through copyWith.
            std::optional<UserModel> user = store.getUserByGoogleId(identity->subject);
            if (!user) {
                user = store.getUserByEmail(identity->email);
                if (user) {
                    *user = user->copyWith(identity->subject, identity->email, std::nullopt, nowLocal());
                    store.updateUser(*user);
                }
            }
            if (!user) {
                UserModel created;
                const qsizetype at = identity->email.indexOf(QLatin1Char('@'));
                // The full name is the part of the email before '@', or the whole email when it
                // has no '@'. The username is the whole email.
                created.fullName = at < 0 ? identity->email : identity->email.left(at);
                created.username = identity->email;
                // An empty hash means the account has no password. Password login never matches
                // it, and changePassword refuses it.
                created.passwordHash = QString();
                created.roleId = 1;
                created.isActive = true;
                created.googleId = identity->subject;
                created.email = identity->email;
                created.createdAt = nowLocal();
                created.updatedAt = created.createdAt;
                _signIn(store.createUser(created));
                co_return std::nullopt;
            }
            if (!user->isActive)
                co_return QStringLiteral("This Google-linked account is currently deactivated.");
            _signIn(*user);
            co_return std::nullopt;
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
    }
    // Reached when run threw, leaving identity empty, or when a database step threw. In either
    // case failure holds the reason.
    debugLog(QStringLiteral("Google Sign-in Error: ") + failure);
    co_return prefix + failure;
}

void AuthService::cancelGoogleSignIn()
{
    if (m_google)
        m_google->cancel();
}

QCoro::Task<> AuthService::logout()
{
    m_user.reset();
    current_user::clear();
    _clearSession();
    notifyListeners();
    co_return;
}

QCoro::Task<AuthService::Message> AuthService::changePassword(QString currentPassword, QString newPassword,
                                                              QString confirmation)
{
    currentPassword = currentPassword.trimmed();
    newPassword = newPassword.trimmed();
    confirmation = confirmation.trimmed();
    if (!m_user || !m_user->id)
        co_return QStringLiteral("Nobody is signed in.");

    QPointer<AuthService> self(this);
    QString failure;
    try {
        DatabaseHelper &store = DatabaseHelper::instance();
        // The user is reloaded by id, so the checks use the stored hash and active flag rather
        // than the copy held in m_user.
        std::optional<UserModel> user = store.getUserById(*m_user->id);
        if (!user || !user->isActive)
            co_return QStringLiteral("This account is no longer active.");
        if (user->passwordHash.isEmpty())
            co_return QStringLiteral("This account signs in with Google and has no password to change.");
        if (currentPassword.isEmpty())
            co_return QStringLiteral("Please enter your current password.");
        if (characters(newPassword) < 4)
            co_return QStringLiteral("Password must be at least 4 characters.");
        if (characters(newPassword) > kMaxPasswordLength)
            co_return QStringLiteral("Password must be at most %1 characters.").arg(kMaxPasswordLength);
        if (newPassword != confirmation)
            co_return QStringLiteral("Passwords do not match. Please verify.");
        // YesInClear counts as a match here, and the new password is stored hashed either way.
        const password_hasher::Match match = co_await verifyOffThread(currentPassword, user->passwordHash);
        if (!self)
            co_return std::nullopt;
        if (match == password_hasher::Match::No)
            co_return QStringLiteral("Current password is incorrect.");
        user->passwordHash = co_await hashOffThread(newPassword);
        if (!self)
            co_return std::nullopt;
        user->updatedAt = nowLocal();
        store.updateUser(*user);
        // m_user is refreshed only if the same user is still signed in after the awaits.
        if (m_user && m_user->id == user->id)
            m_user = user;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    debugLog(QStringLiteral("Password change error: ") + failure);
    co_return QStringLiteral("Password change failed: ") + failure;
}
