#pragma once

#include "components/navigation_stack.h"
#include "core/routes.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;
class Sidebar;

// The workspace screens the route names stand for.
enum class Screen
{
    dashboard,
    sellers,
    sellerDetails,
    buyers,
    buyerDetails,
    products,
    purchases,
    newPurchase,
    stock,
    sales,
    newSale,
    payments,
    reports,
    settings,
    print,
    aiCopilot,
    aiInventory,
    aiFinance,
    aiInvoice,
    aiForecast,
    aiRisks,
    notFound, // a name outside the table
};

struct RouteTarget
{
    Screen screen = Screen::dashboard;
    std::optional<std::int64_t> id; // the buyer or seller of a details route

    bool operator==(const RouteTarget &) const = default;
};

// The shell once someone is signed in: the sidebar on the left and, beside it, the update banner above
// the screen of the current route. Every switch of screen goes through _navigate; there is no history.
class MainLayout final : public QWidget, public NavigationStack
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainLayout)

public:
    using Navigate = std::function<void(const QString &)>;

    explicit MainLayout(QWidget *parent = nullptr);

    // Which screen a route name opens; names outside the table open the "not found" page.
    static RouteTarget resolveRoute(const QString &route);
    // The header title of a screen ("Supplier Management", ...).
    static QString headerTitle(Screen screen);

    QString currentRoute() const { return m_currentRoute; }
    void navigate(const QString &route) { _navigate(route); }
    QWidget *currentScreen() const { return m_screen; }
    Sidebar *sidebar() const { return m_sidebar; }
    // Where the update banner goes, above the screen.
    QVBoxLayout *bannerSlot() const { return m_bannerSlot; }

    void pushScreen(QWidget *screen) override;
    void popScreen() override;
    bool isPushed(const QWidget *widget) const override;

private:
    void _navigate(const QString &route);
    QWidget *_getScreen();
    Navigate onNavigate();

    QString m_currentRoute = routes::dashboard;
    QStackedLayout *m_pages;
    QWidget *m_shell;
    Sidebar *m_sidebar;
    QVBoxLayout *m_bannerSlot;
    QVBoxLayout *m_screenSlot;
    QWidget *m_screen = nullptr;
};
