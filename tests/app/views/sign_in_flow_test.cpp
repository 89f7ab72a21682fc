/*
 * Drives BusinessApp through signing in and out, checking that home() switches between AuthScreen
 * and MainLayout and that the session file is written and removed. It also checks that a
 * remembered session opens straight at the dashboard and that key presses sent to no named widget
 * reach the username field, both at start and after a sign-out. The locale preference path is
 * cleared in SetUp and the controller reset in TearDown so locale state does not carry between
 * tests.
 */
#include "components/labeled_field.h"
#include "components/sign_out_dialog.h"
#include "components/toast.h"
#include "engine/engine_view.h"
#include "l10n/locale_controller.h"
#include "services/auth/password_hasher.h"
#include "shell/business_app.h"
#include "support/auth_fixture.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "views/auth/auth_screen.h"
#include "views/main_layout.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SignInFlowTest : public AuthFixture
{
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        LocaleController::setPreferencePathForTesting(std::nullopt);
    }
    void TearDown() override
    {
        LocaleController::resetForTesting();
        AuthFixture::TearDown();
    }
};

QLineEdit *edit(QWidget *root, const QString &field)
{
    // Fields are found by their LabeledField object name and the inner edit is returned, so an
    // unknown name dereferences null.
    return root->findChild<LabeledField *>(field)->edit();
}

} // namespace

TEST_F(SignInFlowTest, SigningInAndOutSwitchesTheWholeWindow)
{
    addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("secret1")),
            QStringLiteral("Meena Stores"));
    BusinessApp app;
    app.resize(1280, 800);
    app.show();
    ASSERT_NE(qobject_cast<AuthScreen *>(app.home()), nullptr);

    // The username carries spaces and sign-in still succeeds, so it is trimmed. Return submits
    // from the password field.
    QTest::keyClicks(edit(&app, QStringLiteral("signInUsername")), QStringLiteral(" meena "));
    QTest::keyClicks(edit(&app, QStringLiteral("signInPassword")), QStringLiteral("secret1"));
    QTest::keyClick(edit(&app, QStringLiteral("signInPassword")), Qt::Key_Return);
    // Sign-in finishes asynchronously, so the switch to MainLayout is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<MainLayout *>(app.home()) != nullptr; }, 10000));
    // The greeting floats over the new screen.
    const Toast *toast = app.findChild<Toast *>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("Welcome back, Meena Stores!"));
    EXPECT_TRUE(QFile::exists(sessionPath()));

    // Cancel keeps the session; confirming ends it.
    QPushButton *signOut = app.home()->findChild<QPushButton *>(QStringLiteral("signOut"));
    QTest::mouseClick(signOut, Qt::LeftButton);
    SignOutDialog *dialog = app.findChild<SignOutDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("message"))->text(),
              QStringLiteral("Are you sure you want to end your current session?"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    // Pending events are processed so the cancelled dialog has closed before the session is
    // checked.
    QTest::qWait(0);
    EXPECT_NE(qobject_cast<MainLayout *>(app.home()), nullptr);
    EXPECT_TRUE(auth().currentUser());

    QTest::mouseClick(signOut, Qt::LeftButton);
    dialog = app.findChild<SignOutDialog *>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("signOut")), Qt::LeftButton);
    // Confirming switches back to AuthScreen without any wait, and it clears both the current user
    // and the session file.
    EXPECT_NE(qobject_cast<AuthScreen *>(app.home()), nullptr);
    EXPECT_FALSE(auth().currentUser());
    EXPECT_FALSE(QFile::exists(sessionPath()));
}

TEST_F(SignInFlowTest, ARememberedSessionOpensTheWorkspaceAtTheDashboard)
{
    const UserModel user = signedInAs(QStringLiteral("Kavya Nair"), QStringLiteral("kavya"));
    // The auth service is reset and re-initialised, so the user now comes only from the stored
    // session. The app built next therefore starts in MainLayout at /dashboard.
    AuthService::resetForTesting();
    runTask(auth().init());
    BusinessApp app;
    auto *shell = qobject_cast<MainLayout *>(app.home());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/dashboard"));
    EXPECT_EQ(auth().currentUser()->id, user.id);
}

TEST_F(SignInFlowTest, TypingRightAwayGoesToTheUsernameAtStartAndAfterSigningOut)
{
    addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("secret1")),
            QStringLiteral("Meena Stores"));
    // As in the program: the engine's view holds the focus when the root view arrives.
    engine::EngineView view;
    view.resize(1280, 800);
    // Focus is given to the view before the root widget is set, so the test proves the sign-in
    // screen takes focus itself.
    view.setFocus();
    view.setRootWidget(new BusinessApp());
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto *app = qobject_cast<BusinessApp *>(view.rootWidget());
    ASSERT_NE(qobject_cast<AuthScreen *>(app->home()), nullptr);

    // Keys go wherever the focus is (no widget named): Username, Tab, Password, Tab, the main button.
    QWidget *const focused = nullptr;
    const auto typeAndSignIn = [focused](const QString &password) {
        QTest::keyClicks(focused, QStringLiteral("meena"));
        QTest::keyClick(focused, Qt::Key_Tab);
        QTest::keyClicks(focused, password);
        QTest::keyClick(focused, Qt::Key_Tab);
    };
    // The wrong password leaves focus on the submit button after two Tabs. Space presses it, and
    // the error text appears once the screen is no longer busy.
    typeAndSignIn(QStringLiteral("secret2"));
    EXPECT_EQ(edit(app, QStringLiteral("signInUsername"))->text(), QStringLiteral("meena"));
    EXPECT_EQ(edit(app, QStringLiteral("signInPassword"))->text(), QStringLiteral("secret2"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("submit"));
    QTest::keyClick(focused, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->findChild<AuthScreen *>()->isBusy(); }, 10000));
    EXPECT_EQ(app->findChild<AuthScreen *>()->errorText(),
              QStringLiteral("Incorrect password. Please try again."));

    // After signing out the fresh sign-in screen takes the keys again.
    signedInAs(QStringLiteral("Ravi"), QStringLiteral("ravi"));
    ASSERT_NE(qobject_cast<MainLayout *>(app->home()), nullptr);
    runTask(auth().logout());
    ASSERT_NE(qobject_cast<AuthScreen *>(app->home()), nullptr);
    // Pending events are processed so the new screen can take focus before the keys are sent.
    QTest::qWait(0);
    typeAndSignIn(QStringLiteral("secret1"));
    QTest::keyClick(focused, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<MainLayout *>(app->home()) != nullptr; }, 10000));
    EXPECT_EQ(auth().currentUser()->username, QStringLiteral("meena"));
}
