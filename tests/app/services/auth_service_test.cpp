/*
 * Tests password sign-in, registration, password change, the session record and startup restore in
 * the auth service, using AuthFixture's fresh store and session path. The service's asynchronous
 * methods run through runTask, and the returned Message is compared, where nullopt means success
 * and any text is the reason shown to the user. writeFile and readFile let tests plant or inspect
 * the session file directly. Tests that need init to run again call resetForTesting first, so a
 * new service starts against the same store.
 */
#include "core/app_config.h"
#include "database/database_helper.h"
#include "services/auth/password_hasher.h"
#include "support/auth_fixture.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace {

using Message = AuthService::Message;

// The ASSERT inside this void helper stops only the helper, so a failed open leaves the file
// unwritten while the test goes on and then fails on its own checks.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, not as an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AuthServiceTest : public AuthFixture
{
};

} // namespace

TEST_F(AuthServiceTest, RegisteredPasswordIsStoredInTheHashedFormAndSignsInTrimmed)
{
    // Surrounding spaces are trimmed from all three fields before they are checked and stored.
    ASSERT_EQ(runTask(auth().registerUser(QStringLiteral("  Ravi Kumar "), QStringLiteral(" ravi "),
                                          QStringLiteral(" pass1234 "))),
              std::nullopt);
    const auto stored = userNamed(QStringLiteral("ravi"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fullName, QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(stored->roleId, 1);

    const QStringList parts = stored->passwordHash.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4) << stored->passwordHash.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2_sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("100000"));
    // The salt decodes to 16 bytes and the derived key to 32, with 100000 iterations recorded in
    // the hash itself.
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    // Two hashes of one password differ by their salt.
    EXPECT_NE(password_hasher::hash(QStringLiteral("pass1234")),
              password_hasher::hash(QStringLiteral("pass1234")));

    runTask(auth().logout());
    // The password is trimmed at login too, so trailing spaces still match the trimmed password
    // stored at registration.
    EXPECT_EQ(runTask(auth().login(QStringLiteral("ravi"), QStringLiteral("pass1234   "))), std::nullopt);
    EXPECT_EQ(auth().currentUser()->username, QStringLiteral("ravi"));
    runTask(auth().logout());
    // Username lookup is case-sensitive: "Ravi" does not find "ravi".
    EXPECT_EQ(
        runTask(auth().login(QStringLiteral("Ravi"), QStringLiteral("pass1234"))),
        Message(QStringLiteral("No account found with username \"Ravi\". Please check or register first.")));
}

TEST_F(AuthServiceTest, LoginFailuresAnswerWithTheirMessageAndSignNobodyIn)
{
    addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("secret1")));
    addUser(QStringLiteral("old"), password_hasher::hash(QStringLiteral("secret1")), QStringLiteral("Old"),
            false);
    addUser(QStringLiteral("viaGoogle"), QString());
    // A hash with the right scheme but undecodable parts is treated as a wrong password rather
    // than as an error.
    addUser(QStringLiteral("broken"), QStringLiteral("pbkdf2_sha256$100000$!!$??"));
    const QString longName(10000, QLatin1Char('x'));
    // U+1F600 is two UTF-16 units: after the "a", the 64-character cut falls inside the 32nd face.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString faces = QStringLiteral("a") + face.repeated(70);

    struct Case
    {
        QString username;
        QString password;
        QString message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("x"), QStringLiteral("Please enter your username.")},
        {QStringLiteral("   "), QStringLiteral("x"), QStringLiteral("Please enter your username.")},
        {QStringLiteral("meena"), QStringLiteral("  "), QStringLiteral("Please enter your password.")},
        {QStringLiteral("nobody"), QStringLiteral("x"),
         QStringLiteral("No account found with username \"nobody\". Please check or register first.")},
        {QStringLiteral("old"), QStringLiteral("secret1"),
         QStringLiteral("This account is currently deactivated.")},
        {QStringLiteral("meena"), QStringLiteral("secret2"),
         QStringLiteral("Incorrect password. Please try again.")},
        {QStringLiteral("meena"), longName, QStringLiteral("Incorrect password. Please try again.")},
        {QStringLiteral("viaGoogle"), QStringLiteral("x"),
         QStringLiteral("Incorrect password. Please try again.")},
        {QStringLiteral("broken"), QStringLiteral("x"),
         QStringLiteral("Incorrect password. Please try again.")},
        {longName, QStringLiteral("x"),
         QStringLiteral("No account found with username \"") + QString(64, QLatin1Char('x')) + QChar(0x2026) +
             QStringLiteral("\". Please check or register first.")},
        {faces, QStringLiteral("x"),
         QStringLiteral("No account found with username \"a") + face.repeated(63) + QChar(0x2026) +
             QStringLiteral("\". Please check or register first.")},
    };
    // No failed login may emit a change notification or write a session file.
    QSignalSpy notified(&auth(), &ChangeNotifier::changed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(runTask(auth().login(c.username, c.password)), Message(c.message));
        EXPECT_FALSE(auth().currentUser());
    }
    EXPECT_EQ(notified.count(), 0);
    EXPECT_FALSE(QFile::exists(sessionPath()));
}

TEST_F(AuthServiceTest, RegisterChecksFieldsInOrderAndRefusesATakenName)
{
    addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("secret1")));
    const QString huge(10000, QLatin1Char('y'));
    struct Case
    {
        QString fullName, username, password, message;
    };
    // A blank full name is reported before a one-letter username, and a two-letter username before
    // a one-digit password, so fields are checked in the order name, username, password.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("a"), QStringLiteral("1"),
         QStringLiteral("Please enter your full name or store name.")},
        {QStringLiteral("Asha"), QStringLiteral(" ab "), QStringLiteral("1"),
         QStringLiteral("Username must be at least 3 characters.")},
        {QStringLiteral("Asha"), QStringLiteral("asha"), QStringLiteral(" 123 "),
         QStringLiteral("Password must be at least 4 characters.")},
        {QStringLiteral("Asha"), QStringLiteral("meena"), QStringLiteral("1234"),
         QStringLiteral("Username \"meena\" is already taken. Please choose another username.")},
        {huge, QStringLiteral("asha"), QStringLiteral("1234"),
         QStringLiteral("Full name must be at most 100 characters.")},
        {QStringLiteral("Asha"), huge, QStringLiteral("1234"),
         QStringLiteral("Username must be at most 64 characters.")},
        {QStringLiteral("Asha"), QStringLiteral("asha"), huge,
         QStringLiteral("Password must be at most 128 characters.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(runTask(auth().registerUser(c.fullName, c.username, c.password)), Message(c.message));
        EXPECT_FALSE(auth().currentUser());
    }
    // None of the cases created the account, including those that failed only on a length limit.
    EXPECT_FALSE(userNamed(QStringLiteral("asha")));
}

TEST_F(AuthServiceTest, NonAsciiNamesAndPasswordsRoundTrip)
{
    const UserModel user =
        signedInAs(QStringLiteral("ஸ்வாதி டிரேடர்ஸ்"), QStringLiteral("ஸ்வாதி"), QStringLiteral("கடவுச்சொல்१"));
    EXPECT_EQ(user.fullName, QStringLiteral("ஸ்வாதி டிரேடர்ஸ்"));
    runTask(auth().logout());
    // The same password without its last digit fails, which shows that the non-ASCII text was
    // stored and compared in full.
    EXPECT_EQ(runTask(auth().login(QStringLiteral("ஸ்வாதி"), QStringLiteral("கடவுச்சொல்"))),
              Message(QStringLiteral("Incorrect password. Please try again.")));
    EXPECT_EQ(runTask(auth().login(QStringLiteral("ஸ்வாதி"), QStringLiteral("கடவுச்சொல்१"))), std::nullopt);
}

TEST_F(AuthServiceTest, ClearTextPasswordIsAcceptedOnceAndThenHeldHashed)
{
    addUser(QStringLiteral("legacy"), QStringLiteral("oldpass"));
    // A wrong password against a plain-text stored password leaves the stored value untouched.
    EXPECT_EQ(runTask(auth().login(QStringLiteral("legacy"), QStringLiteral("oldpas"))),
              Message(QStringLiteral("Incorrect password. Please try again.")));
    EXPECT_EQ(userNamed(QStringLiteral("legacy"))->passwordHash, QStringLiteral("oldpass"));

    EXPECT_EQ(runTask(auth().login(QStringLiteral("legacy"), QStringLiteral("oldpass"))), std::nullopt);
    // A correct plain-text match replaces the stored value with a 100000-iteration hash of the
    // same password.
    const QString stored = userNamed(QStringLiteral("legacy"))->passwordHash;
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2_sha256$100000$"))) << stored.toStdString();
    EXPECT_EQ(password_hasher::verify(QStringLiteral("oldpass"), stored), password_hasher::Match::Yes);

    runTask(auth().logout());
    EXPECT_EQ(runTask(auth().login(QStringLiteral("legacy"), QStringLiteral("oldpass"))), std::nullopt);
}

TEST_F(AuthServiceTest, SignInRecordHoldsNoSecretAndGoesAwayOnSignOut)
{
    QSignalSpy notified(&auth(), &ChangeNotifier::changed);
    const UserModel user =
        signedInAs(QStringLiteral("Meena Stores"), QStringLiteral("meena"), QStringLiteral("secret-pass"));
    // One notification for signing in. Logout brings the total to two.
    EXPECT_EQ(notified.count(), 1);

    const QByteArray text = readFile(sessionPath());
    // ordered_json keeps the file's key order, so the check below requires exactly these three
    // keys in this order.
    const auto record = nlohmann::ordered_json::parse(text.toStdString());
    std::vector<std::string> keys;
    for (const auto &item : record.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "username", "loggedInAt"}));
    EXPECT_EQ(record["userId"].get<std::int64_t>(), *user.id);
    EXPECT_EQ(record["username"].get<std::string>(), "meena");
    EXPECT_FALSE(text.contains("secret-pass"));
    // Neither the password nor any part of its hash is written to the session file.
    EXPECT_FALSE(text.contains("pbkdf2"));

    runTask(auth().logout());
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(QFile::exists(sessionPath()));
    EXPECT_EQ(notified.count(), 2);
}

TEST_F(AuthServiceTest, SessionRestoreSignsInOnlyAnActiveUserFromAWellFormedRecord)
{
    const UserModel active = addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("x1234")));
    const UserModel inactive = addUser(QStringLiteral("old"), QString(), QStringLiteral("Old"), false);
    struct Case
    {
        const char *name;
        QByteArray record;
        bool signedIn;
    };
    const Case cases[] = {
        {"valid", QStringLiteral(R"({"userId": %1, "username": "meena"})").arg(*active.id).toUtf8(), true},
        {"bad json", "{\"userId\": ", false},
        {"wrong type", QStringLiteral(R"({"userId": "%1"})").arg(*active.id).toUtf8(), false},
        {"fraction", "{\"userId\": 2.5}", false},
        {"not an object", "[1, 2]", false},
        {"deleted user", "{\"userId\": 999}", false},
        {"deactivated user", QStringLiteral(R"({"userId": %1})").arg(*inactive.id).toUtf8(), false},
        {"empty file", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new service, so init reads the file this case has just written.
        AuthService::resetForTesting();
        writeFile(sessionPath(), c.record);
        QSignalSpy notified(&auth(), &ChangeNotifier::changed);
        runTask(auth().init());
        EXPECT_TRUE(auth().isInitialised());
        // init notifies exactly once, whether or not the record signs anyone in.
        EXPECT_EQ(notified.count(), 1);
        // Only the valid record signs in, and only userId decides who: a string, a fraction, a
        // non-object, an unknown id or a deactivated user each leave nobody signed in.
        EXPECT_EQ(bool(auth().currentUser()), c.signedIn);
        if (c.signedIn) {
            EXPECT_EQ(auth().currentUser()->id, active.id);
        }
        EXPECT_TRUE(QFile::exists(sessionPath())) << "the record stays";
        // A second init reads nothing.
        runTask(auth().init());
        // The second init reads nothing and sends no further notification.
        EXPECT_EQ(notified.count(), 1);
    }
}

TEST_F(AuthServiceTest, InitialAdministratorPasswordIsSetOnlyWhileTheAccountHasNone)
{
    runTask(auth().init());
    // Without ADMIN_INITIAL_PASSWORD the administrator account has no password, so admin123 is
    // refused.
    EXPECT_EQ(runTask(auth().login(QStringLiteral("admin"), QStringLiteral("admin123"))),
              Message(QStringLiteral("Incorrect password. Please try again.")));

    AuthService::resetForTesting();
    configure("ADMIN_INITIAL_PASSWORD=admin123\n");
    runTask(auth().init());
    // User 1 is the administrator. The configured password is stored hashed.
    const QString stored = DatabaseHelper::instance().getUserById(1)->passwordHash;
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2_sha256$")));
    EXPECT_EQ(runTask(auth().login(QStringLiteral("admin"), QStringLiteral("admin123"))), std::nullopt);
    EXPECT_EQ(auth().currentUser()->fullName, QStringLiteral("System Admin"));

    AuthService::resetForTesting();
    configure("ADMIN_INITIAL_PASSWORD=another\n");
    runTask(auth().init());
    // A different configured value is ignored once the account has a password.
    EXPECT_EQ(DatabaseHelper::instance().getUserById(1)->passwordHash, stored);
}

TEST_F(AuthServiceTest, ChangePasswordChecksTheCurrentOneAndTheRepeatedNewOne)
{
    EXPECT_EQ(
        runTask(auth().changePassword(QStringLiteral("a"), QStringLiteral("bbbb"), QStringLiteral("bbbb"))),
        Message(QStringLiteral("Nobody is signed in.")));
    signedInAs(QStringLiteral("Meena"), QStringLiteral("meena"), QStringLiteral("secret1"));
    struct Case
    {
        QString current, next, confirm, message;
    };
    const Case cases[] = {
        {QStringLiteral(" "), QStringLiteral("abcd"), QStringLiteral("abcd"),
         QStringLiteral("Please enter your current password.")},
        {QStringLiteral("secret1"), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("Password must be at least 4 characters.")},
        {QStringLiteral("secret1"), QStringLiteral("abcd"), QStringLiteral("abce"),
         QStringLiteral("Passwords do not match. Please verify.")},
        {QStringLiteral("secret2"), QStringLiteral("abcd"), QStringLiteral("abcd"),
         QStringLiteral("Current password is incorrect.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(runTask(auth().changePassword(c.current, c.next, c.confirm)), Message(c.message));
    }
    // The new password and its confirmation are trimmed before they are compared, so " fresh-pass"
    // and "fresh-pass " match.
    EXPECT_EQ(runTask(auth().changePassword(QStringLiteral("secret1"), QStringLiteral(" fresh-pass"),
                                            QStringLiteral("fresh-pass "))),
              std::nullopt);
    // Changing the password does not sign the user out.
    EXPECT_TRUE(auth().currentUser()) << "still signed in";
    runTask(auth().logout());
    EXPECT_EQ(runTask(auth().login(QStringLiteral("meena"), QStringLiteral("secret1"))),
              Message(QStringLiteral("Incorrect password. Please try again.")));
    EXPECT_EQ(runTask(auth().login(QStringLiteral("meena"), QStringLiteral("fresh-pass"))), std::nullopt);
    EXPECT_TRUE(
        userNamed(QStringLiteral("meena"))->passwordHash.startsWith(QStringLiteral("pbkdf2_sha256$")));
}

TEST_F(AuthServiceTest, AnAccountWithoutPasswordIsToldItHasNoneToChange)
{
    const UserModel google = addUser(QStringLiteral("g@example.com"), QString());
    // A planted session record signs in the password-less account without any password being
    // given.
    writeFile(sessionPath(), QStringLiteral(R"({"userId": %1})").arg(*google.id).toUtf8());
    runTask(auth().init());
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(
        runTask(auth().changePassword(QStringLiteral("x"), QStringLiteral("abcd"), QStringLiteral("abcd"))),
        Message(QStringLiteral("This account signs in with Google and has no password to change.")));
    // The refusal leaves the empty hash as it was.
    EXPECT_EQ(userNamed(QStringLiteral("g@example.com"))->passwordHash, QString());
}

TEST_F(AuthServiceTest, StoreFailureIsReportedAsADatabaseError)
{
    // A folder where the store file should be: the store cannot be opened.
    DatabaseHelper::resetForTesting();
    // A folder at the store file's path stops the store from opening on the next use, once the
    // helper has been reset.
    QDir(supportDir()).mkpath(QStringLiteral("business.db"));
    const Message message = runTask(auth().login(QStringLiteral("meena"), QStringLiteral("x")));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(QStringLiteral("Login failed due to a database error: ")))
        << message->toStdString();
    const Message registration =
        runTask(auth().registerUser(QStringLiteral("A"), QStringLiteral("abc"), QStringLiteral("abcd")));
    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration->startsWith(QStringLiteral("Registration failed: ")))
        << registration->toStdString();
    // Neither failure signs anyone in.
    EXPECT_FALSE(auth().currentUser());
}
