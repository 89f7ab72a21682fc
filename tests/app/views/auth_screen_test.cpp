/*
 * Drives the sign-in and registration screen with real Qt Test key and mouse events against the
 * store that AuthFixture provides, then checks its texts, modes, error box, busy state, toast and
 * layout. Each test gets a freshly built AppLook and AuthScreen, shown at 1280 x 800, and destroys
 * them in reverse order. Helpers find named children, type into the editor inside a LabeledField
 * and wait for the screen's busy flag to clear. Tests that submit must wait that way before they
 * read errorText, the signed-in user from auth() or the toast.
 */
#include "components/labeled_field.h"
#include "components/toast.h"
#include "services/auth/password_hasher.h"
#include "support/app_look.h"
#include "support/auth_fixture.h"
#include "support/fake_google_provider.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "views/auth/auth_screen.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class AuthScreenTest : public AuthFixture
{
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        // The look exists before the screen is built and is reset only after the screen is gone,
        // so the screen never outlives it.
        look.emplace();
        screen = std::make_unique<AuthScreen>();
        screen->resize(1280, 800);
        // Showing the screen makes isVisible report real state and gives the layout a size, which
        // the visibility and geometry checks rely on.
        screen->show();
    }
    void TearDown() override
    {
        screen.reset();
        look.reset();
        AuthFixture::TearDown();
    }
    // findChild searches all descendants by objectName; a missing one records a non-fatal failure
    // naming it and returns nullptr. The default type lets plain visibility checks skip the
    // template argument.
    template<typename T = QWidget> T *child(const QString &name) const
    {
        T *found = screen->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit *edit(const QString &field) const { return child<LabeledField>(field)->edit(); }
    // Clearing first makes the new text replace what the field held; keyClicks sends real key
    // events, so the field's edit handlers run as they would for a user.
    void type(const QString &field, const QString &text) const
    {
        edit(field)->clear();
        QTest::keyClicks(edit(field), text);
    }
    bool waitIdle() const
    {
        // Spins the event loop until the screen leaves its busy state, giving up after 10000 ms;
        // false means a timeout, which callers turn into a fatal assertion.
        return QTest::qWaitFor([this] { return !screen->isBusy(); }, 10000);
    }
    QString toastText() const
    {
        // Takes the first Toast under the screen; when none is shown, the empty string makes a
        // comparison fail instead of dereferencing null.
        const Toast *toast = screen->findChild<Toast *>();
        return toast ? toast->text() : QString();
    }

    std::optional<AppLook> look;
    std::unique_ptr<AuthScreen> screen;
};

} // namespace

TEST_F(AuthScreenTest, ModesChangeTheTextsAndKeepWhatWasTyped)
{
    EXPECT_EQ(screen->mode(), AuthScreen::Mode::SignIn);
    EXPECT_EQ(child<QLabel>(QStringLiteral("heading"))->text(), QStringLiteral("Welcome back"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("submit"))->text(), QStringLiteral("Sign In to Workspace"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("googleText"))->text(), QStringLiteral("Continue with Google"));
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("modeSignIn"))->isChecked());
    // The store is a plain SQLite file: the note claims nothing more than the program does.
    EXPECT_EQ(child<QLabel>(QStringLiteral("securityText"))->text(),
              QStringLiteral("Your data stays on this computer; passwords are stored as salted hashes."));

    // Typed before the mode switch so the later check can show that the sign-in field kept its
    // text while hidden.
    type(QStringLiteral("signInUsername"), QStringLiteral("meena"));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("switchMode")), Qt::LeftButton);
    EXPECT_EQ(screen->mode(), AuthScreen::Mode::Register);
    EXPECT_EQ(child<QLabel>(QStringLiteral("heading"))->text(), QStringLiteral("Create an account"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("subheading"))->text(),
              QStringLiteral("Enter your details to register in your offline database."));
    // Shown with one ampersand; the button text doubles it.
    EXPECT_EQ(child<QPushButton>(QStringLiteral("submit"))->text(),
              QStringLiteral("Create Account && Sign In"));
    EXPECT_EQ(child<QPushButton>(QStringLiteral("switchMode"))->text(),
              QStringLiteral("Already registered? Sign in with your username"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("googleText"))->text(), QStringLiteral("Sign up with Google"));
    // Only the active mode's fields are visible; the sign-in field stays in the widget tree and
    // can still be found, merely hidden.
    EXPECT_TRUE(edit(QStringLiteral("registerFullName"))->isVisible());
    EXPECT_FALSE(edit(QStringLiteral("signInUsername"))->isVisible());

    QTest::mouseClick(child<QPushButton>(QStringLiteral("modeSignIn")), Qt::LeftButton);
    EXPECT_EQ(edit(QStringLiteral("signInUsername"))->text(), QStringLiteral("meena"));

    // Passwords are hidden until the eye is pressed.
    LabeledField *password = child<LabeledField>(QStringLiteral("signInPassword"));
    EXPECT_EQ(password->edit()->echoMode(), QLineEdit::Password);
    // Triggering the field's eye action flips the echo mode from Password to Normal.
    password->toggleAction()->trigger();
    EXPECT_EQ(password->edit()->echoMode(), QLineEdit::Normal);
}

TEST_F(AuthScreenTest, AFailedSignInShowsTheMessageUntilTheModeChanges)
{
    addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("secret1")),
            QStringLiteral("Meena Stores"));
    type(QStringLiteral("signInUsername"), QStringLiteral("meena"));
    type(QStringLiteral("signInPassword"), QStringLiteral("secret2"));
    // Return in the password field submits the form, just as the submit button does later in this
    // test.
    QTest::keyClick(edit(QStringLiteral("signInPassword")), Qt::Key_Return);
    // Sign-in finishes asynchronously, so errorText is read only after the busy flag clears.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Incorrect password. Please try again."));
    EXPECT_TRUE(child(QStringLiteral("errorBox"))->isVisible());
    EXPECT_EQ(edit(QStringLiteral("signInUsername"))->text(), QStringLiteral("meena"));
    EXPECT_EQ(edit(QStringLiteral("signInPassword"))->text(), QStringLiteral("secret2"));

    // Any mode change hides the error box, even though the wrong password is still in its field.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("modeRegister")), Qt::LeftButton);
    EXPECT_FALSE(child(QStringLiteral("errorBox"))->isVisible());

    // The right password signs in and greets the user.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("switchMode")), Qt::LeftButton);
    // The username typed at the start is still in place, so only the password is retyped.
    type(QStringLiteral("signInPassword"), QStringLiteral("secret1"));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("submit")), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(toastText(), QStringLiteral("Welcome back, Meena Stores!"));
}

TEST_F(AuthScreenTest, RegisterComparesTrimmedPasswordsBeforeAnythingElse)
{
    screen->setMode(AuthScreen::Mode::Register);
    type(QStringLiteral("registerFullName"), QStringLiteral("Tavish Enterprises"));
    type(QStringLiteral("registerUsername"), QStringLiteral("tavish"));
    type(QStringLiteral("registerPassword"), QStringLiteral("abcd"));
    type(QStringLiteral("registerConfirm"), QStringLiteral("abce"));
    QTest::keyClick(edit(QStringLiteral("registerConfirm")), Qt::Key_Return);
    // The mismatch is refused at once, without starting a task, so the screen is not busy right
    // after Return.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Passwords do not match. Please verify."));

    // The surrounding spaces differ, but trimming makes both "abcd", so this attempt gets past the
    // comparison and creates the account.
    type(QStringLiteral("registerPassword"), QStringLiteral("  abcd"));
    type(QStringLiteral("registerConfirm"), QStringLiteral("abcd  "));
    QTest::keyClick(edit(QStringLiteral("registerConfirm")), Qt::Key_Return);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->errorText(), QString());
    ASSERT_TRUE(auth().currentUser());
    EXPECT_EQ(auth().currentUser()->username, QStringLiteral("tavish"));
    EXPECT_EQ(toastText(), QStringLiteral("Account created & stored in DB! Welcome, Tavish Enterprises!"));
    runTask(auth().logout());
    // Logging out and back in with the trimmed password shows that the trimmed form is what was
    // stored; this check expects nullopt from a successful login.
    EXPECT_EQ(runTask(auth().login(QStringLiteral("tavish"), QStringLiteral("abcd"))), std::nullopt);
}

TEST_F(AuthScreenTest, WhileGoogleRunsOnlyTheMainAndGoogleButtonsAreLocked)
{
    FakeGoogleProvider provider;
    auth().setGoogleSignInForTesting(provider.settings(), FakeGoogleProvider::idleBrowser());
    // With idleBrowser the flow is still pending after the click, so the busy state can be
    // inspected before cancelling.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("google")), Qt::LeftButton);
    ASSERT_TRUE(screen->isBusy());
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("submit"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("google"))->isEnabled());
    // Only submit and the Google button are locked; the mode buttons stay usable during the flow.
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("modeRegister"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("switchMode"))->isEnabled());
    EXPECT_TRUE(child(QStringLiteral("spinner"))->isVisible());
    // The submit button's text is cleared while the spinner shows.
    EXPECT_EQ(child<QPushButton>(QStringLiteral("submit"))->text(), QString());

    // Cancelling ends the flow with an error message, re-enables the Google button and leaves
    // nobody signed in.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("cancelGoogle")), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->errorText(), QStringLiteral("Google sign-in failed: the sign-in was cancelled"));
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("google"))->isEnabled());
    EXPECT_FALSE(auth().currentUser());

    // Through to a verified token, the screen greets the Google account.
    auth().setGoogleSignInForTesting(provider.settings(), provider.browser());
    QTest::mouseClick(child<QPushButton>(QStringLiteral("google")), Qt::LeftButton);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(screen->errorText(), QString());
    EXPECT_EQ(toastText(), QStringLiteral("Signed in with Google as priya.sharma!"));
}

TEST_F(AuthScreenTest, TheCardFitsTheWindowDownToItsSmallestSize)
{
    struct Case
    {
        const char *name;
        QSize size;
        AuthScreen::Mode mode;
    };
    // The smallest window, the usual one, and a large one.
    const Case cases[] = {
        {"sign-in at 1024 x 768", {1024, 768}, AuthScreen::Mode::SignIn},
        {"register with an error at 1024 x 768", {1024, 768}, AuthScreen::Mode::Register},
        {"register with an error at 1280 x 800", {1280, 800}, AuthScreen::Mode::Register},
        {"sign-in at 1600 x 1000", {1600, 1000}, AuthScreen::Mode::SignIn},
    };
    auto *scroll = screen->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *card = child(QStringLiteral("authCard"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen->setMode(c.mode);
        // Register cases submit mismatching passwords, so the card also carries the error box when
        // its fit is measured.
        if (c.mode == AuthScreen::Mode::Register) {
            type(QStringLiteral("registerPassword"), QStringLiteral("abcd"));
            type(QStringLiteral("registerConfirm"), QStringLiteral("abce"));
            QTest::keyClick(edit(QStringLiteral("registerConfirm")), Qt::Key_Return);
            ASSERT_FALSE(screen->errorText().isEmpty());
        }
        screen->resize(c.size);
        // A short wait lets the resize and layout events run before any geometry is read.
        QTest::qWait(20);

        // Down to the smallest window, the whole card fits: no scroll bar either way.
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
        EXPECT_LE(card->width(), scroll->viewport()->width());
        // Everything on the card lies on it, and scrolling reaches all of it.
        for (const char *name : {"modeSwitch", "google", "switchMode"}) {
            SCOPED_TRACE(name);
            QWidget *part = child(QLatin1String(name));
            // The part's rectangle in card coordinates, so it can be compared directly with the
            // card's own rectangle.
            const QRect onCard(part->mapTo(card, QPoint(0, 0)), part->size());
            EXPECT_TRUE(card->rect().contains(onCard))
                << onCard.y() << " " << onCard.height() << " " << card->height();
        }
        // At the scroll bar's minimum the card's top must not sit above the viewport. At its
        // maximum the card's bottom must not fall below it.
        for (const int value :
             {scroll->verticalScrollBar()->minimum(), scroll->verticalScrollBar()->maximum()}) {
            scroll->verticalScrollBar()->setValue(value);
            const int top = card->mapTo(scroll->viewport(), QPoint(0, 0)).y();
            if (value == scroll->verticalScrollBar()->minimum()) {
                EXPECT_GE(top, 0);
            } else {
                EXPECT_LE(top + card->height(), scroll->viewport()->height());
            }
        }
    }
}
