/*
 * Checks the main window shell: how route strings resolve to screens and ids, which sidebar entry
 * is highlighted for each route, the not-found page, the foldable AI section, navigation by
 * clicks, hover, back buttons on pushed screens, the alignment of section titles and full keyboard
 * use of the sidebar. Each fixture test gets a new shell, built and shown at 1280×800 after the
 * AuthFixture setup and destroyed before that fixture tears down. Sidebar widgets are found by
 * object names built as nav: plus a route or section: plus a title. Navigation is read back
 * through currentRoute and the entries' active flags.
 */
#include "components/app_header.h"
#include "components/sidebar.h"
#include "components/user_menu.h"
#include "support/auth_fixture.h"
#include "support/qt_printers.h"
#include "views/main_layout.h"
#include "views/shared/not_found_screen.h"

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

namespace {

class MainLayoutTest : public AuthFixture
{
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        shell = std::make_unique<MainLayout>();
        shell->resize(1280, 800);
        shell->show();
    }
    void TearDown() override
    {
        // The shell is released first, so no shell widget is alive while the base fixture tears
        // down.
        shell.reset();
        AuthFixture::TearDown();
    }
    // Nav items are named nav: followed by their route; the lookup gives null when no item has
    // that route.
    SidebarNavItem *item(const QString &route) const
    {
        return shell->findChild<SidebarNavItem *>(QStringLiteral("nav:") + route);
    }
    // Lists the routes of active items in the order findChildren returns them; the tests expect
    // one route or none.
    QStringList activeRoutes() const
    {
        QStringList routes;
        for (const SidebarNavItem *i : shell->findChildren<SidebarNavItem *>()) {
            if (i->isActive())
                routes.append(i->item().route);
        }
        return routes;
    }
    // isVisibleTo judges visibility relative to the sidebar, so items in a folded section read as
    // hidden.
    bool aiItemsShown() const { return item(QStringLiteral("/ai_forecast"))->isVisibleTo(shell->sidebar()); }

    std::unique_ptr<MainLayout> shell;
};

} // namespace

TEST(RouteTableTest, NamesMapToScreensAndUnknownOnesToANotFoundPage)
{
    struct Case
    {
        QString route;
        RouteTarget target;
    };
    // A suffix after the colon becomes the id only when it is all digits; otherwise the screen
    // still resolves, with no id. Names match exactly and case-sensitively, so a capital letter, a
    // trailing slash, an empty string or extra letters before the colon all give the not-found
    // screen.
    const Case cases[] = {
        {QStringLiteral("/dashboard"), {Screen::dashboard, {}}},
        {QStringLiteral("/sellers"), {Screen::sellers, {}}},
        {QStringLiteral("/new_purchase"), {Screen::newPurchase, {}}},
        {QStringLiteral("/ai_risks"), {Screen::aiRisks, {}}},
        {QStringLiteral("/buyer_details"), {Screen::buyerDetails, {}}},
        {QStringLiteral("/buyer_details:42"), {Screen::buyerDetails, 42}},
        {QStringLiteral("/buyer_details:abc"), {Screen::buyerDetails, {}}},
        {QStringLiteral("/buyer_details:"), {Screen::buyerDetails, {}}},
        {QStringLiteral("/buyer_details:12x"), {Screen::buyerDetails, {}}},
        {QStringLiteral("/seller_details:7"), {Screen::sellerDetails, 7}},
        {QStringLiteral("/seller_details:1:2"), {Screen::sellerDetails, {}}},
        {QStringLiteral("/Dashboard"), {Screen::notFound, {}}},
        {QStringLiteral("/sales/"), {Screen::notFound, {}}},
        {QString(), {Screen::notFound, {}}},
        {QStringLiteral("/buyer_detailsX"), {Screen::notFound, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        const RouteTarget got = MainLayout::resolveRoute(c.route);
        EXPECT_EQ(got.screen, c.target.screen);
        EXPECT_EQ(got.id, c.target.id);
    }
    // headerTitle gives a screen's title text; these two pin the wording for a plain screen and an
    // AI screen.
    EXPECT_EQ(MainLayout::headerTitle(Screen::buyers), QStringLiteral("Customer Management"));
    EXPECT_EQ(MainLayout::headerTitle(Screen::aiFinance), QStringLiteral("Profit & Cash Flow Intelligence"));
}

TEST_F(MainLayoutTest, TheSidebarHighlightFollowsTheRoute)
{
    // The shell opens on the dashboard, and its class is kept as the fallback expectation below.
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/dashboard"));
    const QByteArray dashboardClass = shell->currentScreen()->metaObject()->className();
    struct Case
    {
        QString route;
        QStringList active;
    };
    // Detail routes, with or without an id, highlight their parent list entry; unknown names
    // highlight nothing.
    const Case cases[] = {
        {QStringLiteral("/dashboard"), {QStringLiteral("/dashboard")}},
        {QStringLiteral("/nowhere"), {}},
        {QStringLiteral("/buyer_details:5"), {QStringLiteral("/buyers")}},
        {QStringLiteral("/buyer_details"), {QStringLiteral("/buyers")}},
        {QStringLiteral("/buyer_detailsX"), {}},
        {QStringLiteral("/seller_details:9"), {QStringLiteral("/sellers")}},
        {QStringLiteral("/ai_forecast"), {QStringLiteral("/ai_forecast")}},
        {QStringLiteral("/settings"), {QStringLiteral("/settings")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        shell->navigate(c.route);
        // The current route keeps the exact string navigated to, including ids and unknown names.
        EXPECT_EQ(shell->currentRoute(), c.route);
        EXPECT_EQ(activeRoutes(), c.active);
        // A name outside the table says so; until their screens exist, the others show the dashboard.
        const Screen screen = MainLayout::resolveRoute(c.route).screen;
        const QByteArray expected = screen == Screen::notFound        ? QByteArray("NotFoundScreen")
                                    : screen == Screen::buyerDetails  ? QByteArray("BuyerDetailsScreen")
                                    : screen == Screen::sellerDetails ? QByteArray("SellerDetailsScreen")
                                    : screen == Screen::settings      ? QByteArray("SettingsScreen")
                                    : screen == Screen::aiForecast    ? QByteArray("SalesForecastScreen")
                                                                      : dashboardClass;
        EXPECT_EQ(QByteArray(shell->currentScreen()->metaObject()->className()), expected);
    }
}

TEST_F(MainLayoutTest, TheNotFoundPageNamesTheRouteAndLeadsBackToTheDashboard)
{
    // A misspelled AI route lands on the not-found page, which quotes the route it was given.
    shell->navigate(QStringLiteral("/ai_copilt"));
    auto *page = qobject_cast<NotFoundScreen *>(shell->currentScreen());
    ASSERT_NE(page, nullptr);
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("No screen is called \"/ai_copilt\".")));
    // The page's goToDashboard button navigates back to the default route.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("goToDashboard")), Qt::LeftButton);
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/dashboard"));
}

TEST_F(MainLayoutTest, AFoldedAiSectionStillListsTheCurrentAiScreen)
{
    Sidebar *sidebar = shell->sidebar();
    // The AI section starts expanded.
    EXPECT_TRUE(sidebar->isAiExpanded());
    EXPECT_TRUE(aiItemsShown());
    QTest::mouseClick(sidebar->findChild<SidebarSectionToggle *>(), Qt::LeftButton);
    EXPECT_FALSE(sidebar->isAiExpanded());
    EXPECT_FALSE(aiItemsShown());

    // Opening an AI screen while the section is folded shows the AI items, so the active entry
    // stays visible. Leaving folds them away again, and the toggle still expands them.
    shell->navigate(QStringLiteral("/ai_forecast"));
    EXPECT_TRUE(aiItemsShown());
    shell->navigate(QStringLiteral("/sales"));
    EXPECT_FALSE(aiItemsShown());
    QTest::mouseClick(sidebar->findChild<SidebarSectionToggle *>(), Qt::LeftButton);
    EXPECT_TRUE(aiItemsShown());
}

TEST_F(MainLayoutTest, ClicksOnTheSidebarAndTheHeaderNavigate)
{
    QTest::mouseClick(item(QStringLiteral("/sales")), Qt::LeftButton);
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/sales"));
    EXPECT_EQ(activeRoutes(), QStringList{QStringLiteral("/sales")});

    // The shell's setup button leads to the settings route.
    QTest::mouseClick(shell->findChild<QPushButton *>(QStringLiteral("setup")), Qt::LeftButton);
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/settings"));

    shell->navigate(QStringLiteral("/dashboard"));
    // Every header gets the shell's navigation.
    AppHeader header(QStringLiteral("Stock & Warehouse Valuation"),
                     [this](const QString &route) { shell->navigate(route); });
    header.show();
    UserMenu *menu = header.openUserMenu();
    QStringList entries;
    // Menu buttons are gathered in child order, and the test expects profile, settings, password,
    // logout.
    for (const QPushButton *b : menu->findChildren<QPushButton *>())
        entries.append(b->objectName());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("profile"), QStringLiteral("settings"),
                                    QStringLiteral("password"), QStringLiteral("logout")}));
    QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("settings")), Qt::LeftButton);
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/settings"));
}

TEST_F(MainLayoutTest, HoverIsTrackedByPointerEnterAndLeave)
{
    SidebarNavItem *products = item(QStringLiteral("/products"));
    // Enter and leave events are sent straight to the item, so hover is checked without moving a
    // real pointer. hoveredRoute holds the route while the pointer is inside and nullopt after it
    // leaves.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(products, &enter);
    EXPECT_EQ(shell->sidebar()->hoveredRoute(), QStringLiteral("/products"));
    EXPECT_TRUE(products->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(products, &leave);
    EXPECT_EQ(shell->sidebar()->hoveredRoute(), std::nullopt);
    EXPECT_FALSE(products->isHovered());
}

TEST_F(MainLayoutTest, PushedScreensGetABackButtonThatClosesThem)
{
    // The header is created as a child of the pushed widget, so isPushed sees it as part of the
    // pushed screen, while the screen underneath is not.
    auto *details = new QWidget();
    auto *header = new AppHeader(QStringLiteral("Product Details"), {}, details);
    shell->pushScreen(details);
    EXPECT_TRUE(header->findChild<QWidget *>(QStringLiteral("back"))->isVisible());
    EXPECT_TRUE(shell->isPushed(header));
    EXPECT_FALSE(shell->isPushed(shell->currentScreen()));
    // The back button hides the pushed widget and shows the screen beneath again.
    QTest::mouseClick(header->findChild<QWidget *>(QStringLiteral("back")), Qt::LeftButton);
    EXPECT_FALSE(details->isVisible());
    EXPECT_TRUE(shell->currentScreen()->isVisible());
}

TEST_F(MainLayoutTest, TheSectionTitlesOfTheSidebarStartAtOneEdge)
{
    QMap<QString, int> inkStarts;
    for (const SidebarSection &section : Sidebar::sections()) {
        // Each section title is grabbed and scanned for where its text starts, measured in sidebar
        // coordinates so titles under different parents compare.
        QWidget *title = shell->sidebar()->findChild<QWidget *>(QStringLiteral("section:") + section.title);
        ASSERT_NE(title, nullptr) << section.title.toStdString();
        const QImage image = title->grab().toImage();
        // The grab is in device pixels, so the logical x and y are multiplied by the pixel ratio
        // before a pixel is read.
        const qreal scale = image.devicePixelRatio();
        // The first column with a drawn pixel: where the title's text begins, as seen from the sidebar.
        int start = -1;
        // Only the left half is scanned. A pixel counts as ink when it is fairly opaque (alpha
        // over 96) and darker than near-white (gray under 220); start stays −1 when no ink is
        // found.
        for (int x = 0; x < title->width() / 2 && start < 0; ++x) {
            for (int y = 0; y < title->height(); ++y) {
                const QRgb pixel = image.pixel(int(x * scale), int(y * scale));
                if (qAlpha(pixel) > 96 && qGray(pixel) < 220) {
                    start = title->mapTo(shell->sidebar(), QPoint(x, 0)).x();
                    break;
                }
            }
        }
        inkStarts.insert(section.title, start);
    }
    // QMap iterators give the values, so this finds the smallest and largest start. A −1 fails the
    // first check, and the titles may differ by at most 1 pixel.
    const auto [low, high] = std::minmax_element(inkStarts.cbegin(), inkStarts.cend());
    EXPECT_GE(*low, 0);
    EXPECT_LE(*high - *low, 1) << testing::PrintToString(inkStarts.toStdMap());
}

TEST_F(MainLayoutTest, EveryEntryOfTheSidebarIsReachedAndOpenedByKeyboard)
{
    shell->activateWindow();
    // Keys go to the active window, so the test waits for activation before it sends any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    Sidebar *sidebar = shell->sidebar();
    QWidget *const focused = nullptr; // keys go to the focus widget
    // Returns the route of the entry that holds the keyboard highlight, AI INSIGHTS for the
    // section toggle, or an empty string when there is none. It also checks that the highlighted
    // entry reports keyboard focus.
    const auto highlighted = [sidebar]() -> QString {
        if (auto *item = qobject_cast<SidebarNavItem *>(sidebar->keyboardEntry())) {
            EXPECT_TRUE(item->hasKeyboardFocus());
            return item->item().route;
        }
        if (auto *toggle = qobject_cast<SidebarSectionToggle *>(sidebar->keyboardEntry())) {
            EXPECT_TRUE(toggle->hasKeyboardFocus());
            return QStringLiteral("AI INSIGHTS");
        }
        return QString();
    };
    // True when the entry's whole rectangle lies inside the scroll viewport.
    const auto inView = [sidebar](QWidget *entry) {
        const QWidget *viewport = sidebar->findChild<QScrollArea *>(QStringLiteral("navScroll"))->viewport();
        const QRect shown(entry->mapTo(viewport, QPoint(0, 0)), entry->size());
        return viewport->rect().contains(shown);
    };

    // Tab from the user card enters the list; the highlight starts on the active entry.
    shell->findChild<QPushButton *>(QStringLiteral("setup"))->setFocus();
    QTest::keyClick(focused, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(sidebar->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(highlighted(), QStringLiteral("/dashboard"));

    // Down walks every entry in order, each scrolled into view; it stops at the last.
    QStringList walked;
    // Twenty presses are more than there are entries. A highlight equal to the last one recorded
    // is not added again, so presses past the end leave the list unchanged.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(focused, Qt::Key_Down);
        if (walked.isEmpty() || walked.back() != highlighted())
            walked.append(highlighted());
        EXPECT_TRUE(inView(sidebar->keyboardEntry())) << walked.back().toStdString();
    }
    // The expected walk leaves out the first section, where the highlight starts, and begins with
    // the AI toggle followed by each later route in order.
    QStringList expected{QStringLiteral("AI INSIGHTS")};
    for (const SidebarSection &section : Sidebar::sections().mid(1)) {
        for (const SidebarItem &entry : section.items)
            expected.append(entry.route);
    }
    EXPECT_EQ(walked, expected);

    // Enter and Space open the highlighted entry; the new screen shows and the keys stay in the list.
    QTest::keyClick(focused, Qt::Key_Return);
    // The walk ended on /settings, the last entry, so Return opens it.
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/settings"));
    // A short wait lets the new screen show before the test checks that the highlight stayed in
    // the list, on the opened entry.
    QTest::qWait(100);
    EXPECT_EQ(highlighted(), QStringLiteral("/settings"));
    // Up moves to /reports, the entry before settings, and Space opens it just as Return did.
    QTest::keyClick(focused, Qt::Key_Up);
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_EQ(shell->currentRoute(), QStringLiteral("/reports"));
    EXPECT_EQ(highlighted(), QStringLiteral("/reports"));

    // The AI title folds its section by keyboard; the folded items are skipped.
    QTest::keyClick(focused, Qt::Key_Home);
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_EQ(highlighted(), QStringLiteral("AI INSIGHTS"));
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_FALSE(sidebar->isAiExpanded());
    // With the section folded, Down skips the AI items and lands on /sellers.
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_EQ(highlighted(), QStringLiteral("/sellers"));

    // Tab leaves the list, and the highlight goes with the focus.
    QTest::keyClick(focused, Qt::Key_Tab);
    // The next tab stop after the list is the sign-out button. Leaving clears keyboardEntry and
    // the keyboard focus of every item.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("signOut"));
    EXPECT_EQ(sidebar->keyboardEntry(), nullptr);
    for (const SidebarNavItem *item : sidebar->findChildren<SidebarNavItem *>())
        EXPECT_FALSE(item->hasKeyboardFocus()) << item->item().route.toStdString();
}

TEST_F(MainLayoutTest, TheActiveEntryIsScrolledIntoViewWhenTheRouteChanges)
{
    const QWidget *viewport = shell->findChild<QScrollArea *>(QStringLiteral("navScroll"))->viewport();
    // Two window sizes are tried. Each route, including the seller details one shown through its
    // parent entry, must end with its active entry fully inside the scroll viewport.
    for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
        shell->resize(size);
        for (const char *route :
             {"/settings", "/ai_copilot", "/payments", "/seller_details:3", "/dashboard"}) {
            SCOPED_TRACE(testing::Message() << size.height() << " " << route);
            shell->navigate(QLatin1String(route));
            SidebarNavItem *shown = nullptr;
            // If several items were active, the last one found is the one checked.
            for (SidebarNavItem *i : shell->findChildren<SidebarNavItem *>()) {
                if (i->isActive())
                    shown = i;
            }
            ASSERT_NE(shown, nullptr);
            const auto inView = [&] {
                return viewport->rect().contains(QRect(shown->mapTo(viewport, QPoint(0, 0)), shown->size()));
            };
            // The scroll may happen after navigate returns, so the check polls for up to a second.
            EXPECT_TRUE(QTest::qWaitFor(inView, 1000));
        }
    }
}
