/*
 * Exercises the shared header, sidebar, profile and password dialogs, network chip, search field,
 * page header and table wrapper as real widgets. The fixture extends AuthFixture. restore writes a
 * session file holding a user id and reruns auth().init(), so widgets built afterwards see a
 * signed-in user. textOf finds a child by object name, trying ElidedLabel before QLabel. When the
 * child is absent it returns a marker string instead of dereferencing null, so a missing widget
 * shows up as a failed comparison rather than a crash. TearDown resets the connectivity singleton
 * before the auth fixture tears down.
 */
#include "components/app_header.h"
#include "components/change_password_dialog.h"
#include "components/data_table_wrapper.h"
#include "components/elided_label.h"
#include "components/labeled_field.h"
#include "components/network_status_indicator.h"
#include "components/page_header.h"
#include "components/profile_dialog.h"
#include "components/search_field.h"
#include "components/sidebar.h"
#include "components/toast.h"
#include "services/auth/password_hasher.h"
#include "services/connectivity_service.h"
#include "support/auth_fixture.h"
#include "support/fake_http_server.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class AppHeaderTest : public AuthFixture
{
protected:
    void TearDown() override
    {
        // One test configures the connectivity singleton with a local probe URL; resetting it here
        // keeps that state out of the tests that follow.
        ConnectivityService::resetForTesting();
        AuthFixture::TearDown();
    }
    // Signs in through a remembered session, as a restart would.
    void restore(const UserModel &user)
    {
        QFile file(sessionPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The session file holds only the user id, for example {"userId": 7}. The dereference of
        // user.id relies on addUser returning a stored user that has an id.
        file.write(QStringLiteral(R"({"userId": %1})").arg(*user.id).toUtf8());
        file.close();
        // Resetting first makes init() read the session file afresh instead of keeping state from
        // an earlier sign-in.
        AuthService::resetForTesting();
        runTask(auth().init());
        ASSERT_TRUE(auth().currentUser());
    }
    static QString textOf(QWidget *root, const QString &name)
    {
        // ElidedLabel is tried first, so its own text() is the one returned when the named child
        // is of that type.
        if (auto *label = root->findChild<ElidedLabel *>(name))
            return label->text();
        if (auto *label = root->findChild<QLabel *>(name))
            return label->text();
        return QStringLiteral("<missing %1>").arg(name);
    }
};

} // namespace

TEST_F(AppHeaderTest, WithNobodySignedInTheFallbacksShow)
{
    AppHeader header(QStringLiteral("Sales & Invoices"));
    EXPECT_EQ(header.title(), QStringLiteral("Sales & Invoices"));
    // With no user signed in, the header shows fixed fallbacks: a name, a role, the name's initial
    // and the default language.
    EXPECT_EQ(textOf(&header, QStringLiteral("userName")), QStringLiteral("Admin User"));
    EXPECT_EQ(textOf(&header, QStringLiteral("userRole")), QStringLiteral("Administrator"));
    EXPECT_EQ(textOf(&header, QStringLiteral("avatar")), QStringLiteral("A"));
    EXPECT_EQ(textOf(&header, QStringLiteral("languageText")), QStringLiteral("English"));

    Sidebar sidebar(QStringLiteral("/dashboard"), {});
    // The greeting is read through its fullText property rather than through text().
    EXPECT_EQ(sidebar.findChild<QLabel *>(QStringLiteral("greeting"))->property("fullText").toString(),
              QStringLiteral("Welcome back, Admin"));
    EXPECT_EQ(textOf(&sidebar, QStringLiteral("avatar")), QStringLiteral("A"));

    // The header is sized and shown before menu entries are run, so the dialogs they open belong
    // to a visible widget.
    header.resize(900, 68);
    header.show();
    header.runMenuEntry(QStringLiteral("profile"));
    auto *profile = header.findChild<ProfileDialog *>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(textOf(profile, QStringLiteral("name")), QStringLiteral("Admin User"));
    // The profile dialog shows the role in upper case.
    EXPECT_EQ(textOf(profile, QStringLiteral("role")), QStringLiteral("ADMINISTRATOR"));
    EXPECT_EQ(textOf(profile, QStringLiteral("username")), QStringLiteral("admin"));
    EXPECT_EQ(textOf(profile, QStringLiteral("status")), QStringLiteral("Active & Verified"));
    // Without onNavigate the settings entry does nothing.
    header.runMenuEntry(QStringLiteral("settings"));
}

TEST_F(AppHeaderTest, AStaffMemberIsGreetedByFirstNameAndShownAsStaff)
{
    // The greeting uses only the first word of the full name, and the avatar upper-cases the first
    // letter even when the name starts in lower case.
    restore(addUser(QStringLiteral("kavya"), QString(), QStringLiteral("kavya Nair"), true, 2));
    AppHeader header(QStringLiteral("Products"));
    EXPECT_EQ(textOf(&header, QStringLiteral("userName")), QStringLiteral("kavya Nair"));
    EXPECT_EQ(textOf(&header, QStringLiteral("userRole")), QStringLiteral("Staff"));
    EXPECT_EQ(textOf(&header, QStringLiteral("avatar")), QStringLiteral("K"));
    Sidebar sidebar(QStringLiteral("/products"), {});
    EXPECT_EQ(sidebar.findChild<QLabel *>(QStringLiteral("greeting"))->property("fullText").toString(),
              QStringLiteral("Welcome back, kavya"));
}

TEST_F(AppHeaderTest, ChangePasswordReportsTheProblemOrStoresTheNewPassword)
{
    // The stored hash comes from password_hasher::hash, so the dialog's current-password check has
    // a real hash to verify against.
    restore(addUser(QStringLiteral("meena"), password_hasher::hash(QStringLiteral("secret1")),
                    QStringLiteral("Meena")));
    AppHeader header(QStringLiteral("Products"));
    header.resize(900, 600);
    header.show();
    header.runMenuEntry(QStringLiteral("password"));
    auto *dialog = header.findChild<ChangePasswordDialog *>();
    ASSERT_NE(dialog, nullptr);
    // fill types into all three fields, expecting each one to mask its input, then clicks update.
    // It waits up to ten seconds until the dialog is gone or no longer busy, and returns whether
    // that happened in time.
    const auto fill = [dialog](const QString &current, const QString &next, const QString &confirm) {
        const QPair<const char *, QString> values[] = {
            {"currentPassword", current}, {"newPassword", next}, {"confirmPassword", confirm}};
        for (const auto &[name, text] : values) {
            QLineEdit *edit = dialog->findChild<LabeledField *>(QString::fromLatin1(name))->edit();
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            edit->setText(text);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("update")), Qt::LeftButton);
        // The last save closes (and deletes) the dialog.
        const QPointer<ChangePasswordDialog> alive(dialog);
        // The QPointer becomes null when the dialog is deleted, so the predicate never touches a
        // freed object.
        return QTest::qWaitFor([alive] { return !alive || !alive->isBusy(); }, 10000);
    };
    // The first attempt has a wrong current password with matching new ones, and the second has
    // the right current password with new ones that differ. Each is refused with its own message,
    // and the dialog stays open.
    ASSERT_TRUE(fill(QStringLiteral("wrong"), QStringLiteral("fresh1"), QStringLiteral("fresh1")));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Current password is incorrect."));
    ASSERT_TRUE(fill(QStringLiteral("secret1"), QStringLiteral("fresh1"), QStringLiteral("fresh2")));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Passwords do not match. Please verify."));
    EXPECT_TRUE(dialog->isVisible());

    QPointer<ChangePasswordDialog> guard(dialog);
    // The result is not checked here because success deletes the dialog; the guard below waits for
    // that deletion instead.
    fill(QStringLiteral("secret1"), QStringLiteral("fresh1"), QStringLiteral("fresh1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 10000));
    const Toast *toast = header.findChild<Toast *>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), QStringLiteral("Password updated successfully."));
    // The new password is verified against the hash read back from the user store, which shows
    // that the save reached the store.
    EXPECT_EQ(
        password_hasher::verify(QStringLiteral("fresh1"), userNamed(QStringLiteral("meena"))->passwordHash),
        password_hasher::Match::Yes);
}

TEST_F(AppHeaderTest, TheNetworkChipFollowsTheMonitorAndRechecksOnClick)
{
    // The local probe first answers 503, so the first check reports offline. No DNS hosts are
    // listed, so the probe alone decides the state.
    FakeHttpServer probe;
    ASSERT_TRUE(probe.listen());
    FakeHttpServer::Response down;
    down.status = 503;
    probe.on(QStringLiteral("/generate_204"), down);
    ConnectivityService::Settings settings;
    settings.probeUrls = {probe.url(QStringLiteral("/generate_204"))};
    settings.dnsHosts = {};
    settings.second = std::chrono::seconds(100);
    ConnectivityService::instance().setSettings(settings);

    NetworkStatusIndicator chip;
    chip.resize(chip.sizeHint());
    chip.show();
    // Before any check has finished, the chip shows its checking state and tooltip.
    EXPECT_EQ(chip.text(), QStringLiteral("Checking..."));
    EXPECT_EQ(chip.tooltipText(), QStringLiteral("Checking connection..."));
    runTask(ConnectivityService::instance().checkConnectivity());
    EXPECT_EQ(chip.text(), QStringLiteral("Offline"));
    EXPECT_EQ(chip.tooltipText(), QStringLiteral("Offline (Click to refresh)"));

    FakeHttpServer::Response up;
    up.status = 204;
    probe.on(QStringLiteral("/generate_204"), up);
    // The probe now answers 204 and a click triggers a recheck. Exactly two probe requests are
    // expected afterwards: the explicit check and the one from the click.
    QTest::mouseClick(&chip, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chip.text() == QLatin1String("Online"); }, 5000));
    EXPECT_EQ(chip.tooltipText(), QStringLiteral("Online (Click to refresh)"));
    EXPECT_EQ(probe.requests().size(), 2);
}

TEST(SharedScreenPartsTest, SearchPageHeaderAndTableBehave)
{
    QStringList seen;
    SearchField search(QStringLiteral("Search products..."),
                       [&seen](const QString &text) { seen.append(text); });
    // The search field has a fixed 300×42 size and, built with these arguments, reports every
    // keystroke: typing "ri" gives "r" and then "ri".
    EXPECT_EQ(search.size(), QSize(300, 42));
    EXPECT_EQ(search.placeholderText(), QStringLiteral("Search products..."));
    QTest::keyClicks(&search, QStringLiteral("ri"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("r"), QStringLiteral("ri")}));

    int actions = 0;
    PageHeader::Options options;
    options.actionLabel = QStringLiteral("Add Product");
    options.onAction = [&actions] { ++actions; };
    PageHeader page(QStringLiteral("Products"), QStringLiteral("All items you sell"), options);
    QTest::mouseClick(page.actionButton(), Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    // A page header built without an action label has no action button.
    EXPECT_EQ(PageHeader(QStringLiteral("Plain"), QString()).actionButton(), nullptr);

    DataTableWrapper table({QStringLiteral("Name"), QStringLiteral("Stock")});
    table.setRows(
        {{QStringLiteral("Rice"), QStringLiteral("12.0")}, {QStringLiteral("Dal"), QStringLiteral("3.0")}});
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Stock"));
    EXPECT_EQ(table.model()->index(1, 0).data().toString(), QStringLiteral("Dal"));
    // Every row takes the wrapper's constant row height.
    EXPECT_EQ(table.table()->rowHeight(0), DataTableWrapper::kRowHeight);
}
