/*
 * Maps route strings to workspace screens and hosts the current one. resolveRoute turns a route
 * into a RouteTarget, factoryFor picks the function that builds that screen, and _getScreen joins
 * the two, handling notFound itself. MainLayout's stacked layout keeps the shell (sidebar, banner
 * slot, screen slot) at index 0. _navigate swaps the widget in the screen slot, while pushScreen
 * and popScreen stack extra pages over the whole shell. Every screen receives a Navigate callback
 * that leads back into _navigate.
 */
#include "views/main_layout.h"

#include "components/app_theme.h"
#include "components/sidebar.h"
#include "components/update_banner.h"
#include "core/routes.h"
#include "views/ai/ai_copilot_screen.h"
#include "views/ai/business_risk_screen.h"
#include "views/ai/financial_intelligence_screen.h"
#include "views/ai/inventory_intelligence_screen.h"
#include "views/ai/invoice_ai_screen.h"
#include "views/ai/sales_forecast_screen.h"
#include "views/bills/bill_list_screen.h"
#include "views/buyers/buyer_details_screen.h"
#include "views/buyers/buyers_screen.h"
#include "views/dashboard/dashboard_screen.h"
#include "views/payments/payments_screen.h"
#include "views/print/print_page.h"
#include "views/products/products_screen.h"
#include "views/purchases/new_purchase_screen.h"
#include "views/reports/report_screen.h"
#include "views/sales/new_sale_screen.h"
#include "views/sellers/seller_details_screen.h"
#include "views/sellers/sellers_screen.h"
#include "views/settings/settings_screen.h"
#include "views/shared/not_found_screen.h"
#include "views/stock/stock_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

using Navigate = MainLayout::Navigate;
using Factory = QWidget *(*)(const RouteTarget &target, const Navigate &onNavigate);

// The static local is built once, on first use. value() lookups need an exact match, so a route
// with any extra text falls through to notFound.
const QHash<QString, Screen> &routeTable()
{
    static const QHash<QString, Screen> table = {
        {routes::dashboard, Screen::dashboard},
        {routes::sellers, Screen::sellers},
        {routes::sellerDetails, Screen::sellerDetails},
        {routes::buyers, Screen::buyers},
        {routes::buyerDetails, Screen::buyerDetails},
        {routes::products, Screen::products},
        {routes::purchases, Screen::purchases},
        {routes::newPurchase, Screen::newPurchase},
        {routes::stock, Screen::stock},
        {routes::sales, Screen::sales},
        {routes::newSale, Screen::newSale},
        {routes::payments, Screen::payments},
        {routes::reports, Screen::reports},
        {routes::settings, Screen::settings},
        {routes::print, Screen::print},
        {routes::aiCopilot, Screen::aiCopilot},
        {routes::aiInventory, Screen::aiInventory},
        {routes::aiFinance, Screen::aiFinance},
        {routes::aiInvoice, Screen::aiInvoice},
        {routes::aiForecast, Screen::aiForecast},
        {routes::aiRisks, Screen::aiRisks},
    };
    return table;
}

// This reads the text after the first colon: "/buyer_details:42" gives 42, while an empty or
// non-numeric tail gives nullopt. With no colon, indexOf gives -1, so the whole route is parsed.
std::optional<std::int64_t> idAfterColon(const QString &route)
{
    bool ok = false;
    const qint64 id = route.mid(route.indexOf(QLatin1Char(':')) + 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// One factory per screen. Screens that are not built yet show the dashboard.
QWidget *dashboard(const RouteTarget &, const Navigate &onNavigate)
{
    return new DashboardScreen(onNavigate);
}

QWidget *printPage(const RouteTarget &, const Navigate &)
{
    return new PrintPage();
}

QWidget *products(const RouteTarget &, const Navigate &)
{
    return new ProductsScreen();
}

QWidget *buyers(const RouteTarget &, const Navigate &onNavigate)
{
    return new BuyersScreen(onNavigate);
}

QWidget *sellers(const RouteTarget &, const Navigate &onNavigate)
{
    return new SellersScreen(onNavigate);
}

QWidget *sales(const RouteTarget &, const Navigate &onNavigate)
{
    // Sales and purchases share one list screen and differ only in the bill type string passed in.
    return new BillListScreen(QStringLiteral("Sale"), onNavigate);
}

QWidget *purchases(const RouteTarget &, const Navigate &onNavigate)
{
    return new BillListScreen(QStringLiteral("Purchase"), onNavigate);
}

QWidget *stock(const RouteTarget &, const Navigate &)
{
    return new StockScreen();
}

QWidget *reports(const RouteTarget &, const Navigate &onNavigate)
{
    return new ReportScreen(onNavigate);
}

QWidget *settings(const RouteTarget &, const Navigate &onNavigate)
{
    return new SettingsScreen(onNavigate);
}

QWidget *payments(const RouteTarget &, const Navigate &)
{
    return new PaymentsScreen();
}

QWidget *buyerDetails(const RouteTarget &target, const Navigate &onNavigate)
{
    // target.id is nullopt when the route's id failed to parse, and it is passed on as is.
    return new BuyerDetailsScreen(target.id, onNavigate);
}

QWidget *sellerDetails(const RouteTarget &target, const Navigate &onNavigate)
{
    return new SellerDetailsScreen(target.id, onNavigate);
}

QWidget *newSale(const RouteTarget &, const Navigate &onNavigate)
{
    return new NewSaleScreen(onNavigate);
}

QWidget *newPurchase(const RouteTarget &, const Navigate &onNavigate)
{
    return new NewPurchaseScreen(onNavigate);
}

QWidget *aiCopilot(const RouteTarget &, const Navigate &onNavigate)
{
    return new AiCopilotScreen(onNavigate);
}

QWidget *aiInventory(const RouteTarget &, const Navigate &onNavigate)
{
    return new InventoryIntelligenceScreen(onNavigate);
}

QWidget *aiFinance(const RouteTarget &, const Navigate &onNavigate)
{
    return new FinancialIntelligenceScreen(onNavigate);
}

QWidget *aiInvoice(const RouteTarget &, const Navigate &onNavigate)
{
    return new InvoiceAiScreen(onNavigate);
}

QWidget *aiForecast(const RouteTarget &, const Navigate &onNavigate)
{
    return new SalesForecastScreen(onNavigate);
}

QWidget *aiRisks(const RouteTarget &, const Navigate &onNavigate)
{
    return new BusinessRiskScreen(onNavigate);
}

// notFound, and any value outside the enum, fall back to the dashboard factory. _getScreen never
// asks for notFound because it builds that page itself.
Factory factoryFor(Screen screen)
{
    switch (screen) {
    case Screen::dashboard:
        return &dashboard;
    case Screen::sellers:
        return &sellers;
    case Screen::sellerDetails:
        return &sellerDetails;
    case Screen::buyers:
        return &buyers;
    case Screen::buyerDetails:
        return &buyerDetails;
    case Screen::products:
        return &products;
    case Screen::purchases:
        return &purchases;
    case Screen::newPurchase:
        return &newPurchase;
    case Screen::stock:
        return &stock;
    case Screen::sales:
        return &sales;
    case Screen::newSale:
        return &newSale;
    case Screen::payments:
        return &payments;
    case Screen::reports:
        return &reports;
    case Screen::settings:
        return &settings;
    case Screen::print:
        return &printPage;
    case Screen::aiCopilot:
        return &aiCopilot;
    case Screen::aiInventory:
        return &aiInventory;
    case Screen::aiFinance:
        return &aiFinance;
    case Screen::aiInvoice:
        return &aiInvoice;
    case Screen::aiForecast:
        return &aiForecast;
    case Screen::aiRisks:
        return &aiRisks;
    case Screen::notFound:
        break;
    }
    return &dashboard;
}

} // namespace

// Detail routes carry an id after the colon, so they are matched by prefix before the exact table
// lookup. A matching prefix with a bad id still opens the details screen, with no id.
RouteTarget MainLayout::resolveRoute(const QString &route)
{
    if (route.startsWith(QLatin1String("/buyer_details:")))
        return {Screen::buyerDetails, idAfterColon(route)};
    if (route.startsWith(QLatin1String("/seller_details:")))
        return {Screen::sellerDetails, idAfterColon(route)};
    return {routeTable().value(route, Screen::notFound), std::nullopt};
}

QString MainLayout::headerTitle(Screen screen)
{
    switch (screen) {
    case Screen::dashboard:
        return QStringLiteral("Dashboard");
    case Screen::sellers:
        return QStringLiteral("Supplier Management");
    case Screen::sellerDetails:
        return QStringLiteral("Seller Details");
    case Screen::buyers:
        return QStringLiteral("Customer Management");
    case Screen::buyerDetails:
        return QStringLiteral("Buyer Details");
    case Screen::products:
        return QStringLiteral("Products & Inventory Catalog");
    case Screen::purchases:
        return QStringLiteral("Purchases & Procurement");
    case Screen::newPurchase:
        return QStringLiteral("New Purchase Bill");
    case Screen::stock:
        return QStringLiteral("Stock & Warehouse Valuation");
    case Screen::sales:
        return QStringLiteral("Sales & Invoices");
    case Screen::newSale:
        return QStringLiteral("New Sales Invoice");
    case Screen::payments:
        return QStringLiteral("Payments & Ledger Tracking");
    case Screen::reports:
        return QStringLiteral("Financial & Business Reports");
    case Screen::settings:
        return QStringLiteral("Settings & Administration");
    case Screen::print:
        return QStringLiteral("Print Receipts");
    case Screen::aiCopilot:
        return QStringLiteral("AI Business Copilot");
    case Screen::aiInventory:
        return QStringLiteral("Inventory Intelligence");
    case Screen::aiFinance:
        return QStringLiteral("Profit & Cash Flow Intelligence");
    case Screen::aiInvoice:
        return QStringLiteral("AI Invoice & Document Reader");
    case Screen::aiForecast:
        return QStringLiteral("AI Sales Forecast & Trajectory");
    case Screen::aiRisks:
        return QStringLiteral("AI Business Risks & Direct Actions");
    case Screen::notFound:
        return QStringLiteral("Page Not Found");
    }
    // This is only reached for a value outside the enum.
    return {};
}

// m_sidebar starts as null and is built in the body because it needs onNavigate(). The two slot
// layouts have no parent until they are added to the column.
MainLayout::MainLayout(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedLayout(this))
    , m_shell(new QWidget(this))
    , m_sidebar(nullptr)
    , m_bannerSlot(new QVBoxLayout())
    , m_screenSlot(new QVBoxLayout())
{
    setObjectName(QStringLiteral("MainLayout"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("QWidget#MainLayout { background: %1; }").arg(AppTheme::background().name()));

    auto *row = new QHBoxLayout(m_shell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar starts on the default route, the same route the first screen is built for below.
    m_sidebar = new Sidebar(m_currentRoute, onNavigate(), m_shell);
    row->addWidget(m_sidebar);
    auto *column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bannerSlot->setContentsMargins(0, 0, 0, 0);
    m_bannerSlot->addWidget(new UpdateBanner(m_shell));
    column->addLayout(m_bannerSlot);
    column->addLayout(m_screenSlot, 1);
    row->addLayout(column, 1);
    // The shell must be page 0: popScreen never removes it, and isPushed skips it.
    m_pages->addWidget(m_shell);

    m_screen = _getScreen();
    m_screenSlot->addWidget(m_screen);
}

MainLayout::Navigate MainLayout::onNavigate()
{
    // The lambda captures this, so screens holding it depend on this layout staying alive.
    return [this](const QString &route) { _navigate(route); };
}

// The route and sidebar are updated before _getScreen, which resolves m_currentRoute, so the new
// screen matches the new route.
void MainLayout::_navigate(const QString &route)
{
    m_currentRoute = route;
    m_sidebar->setCurrentRoute(route);
    QWidget *next = _getScreen();
    // Opened from the sidebar by keyboard: the keys stay there for the next entry.
    if (m_sidebar->isAncestorOf(QApplication::focusWidget())) {
        // Only the dashboard screen has this switch; other screens are added unchanged.
        if (auto *dashboard = qobject_cast<DashboardScreen *>(next))
            dashboard->setTakesFocusWhenShown(false);
    }
    // The new screen is added before the old one is removed, so the slot is never left empty.
    m_screenSlot->addWidget(next);
    if (m_screen) {
        m_screenSlot->removeWidget(m_screen);
        m_screen->hide();
        // The old screen may be the one whose button asked for this switch.
        m_screen->deleteLater();
    }
    m_screen = next;
}

// NotFoundScreen receives the unmatched route text. Parenting the screen to m_shell makes the
// shell own it from the moment it is built.
QWidget *MainLayout::_getScreen()
{
    const RouteTarget target = resolveRoute(m_currentRoute);
    QWidget *screen = target.screen == Screen::notFound ? new NotFoundScreen(m_currentRoute, onNavigate())
                                                        : factoryFor(target.screen)(target, onNavigate());
    // Every result of _getScreen goes into the screen slot, inside the shell.
    screen->setParent(m_shell);
    return screen;
}

void MainLayout::pushScreen(QWidget *screen)
{
    // The pushed widget becomes the top page and covers the shell, sidebar included, until it is
    // popped.
    m_pages->addWidget(screen);
    m_pages->setCurrentWidget(screen);
}

void MainLayout::popScreen()
{
    // With only the shell left (count 1) this does nothing, so the shell can never be popped.
    if (m_pages->count() <= 1)
        return;
    QWidget *top = m_pages->widget(m_pages->count() - 1);
    m_pages->removeWidget(top);
    top->hide();
    top->deleteLater();
    // After the removal, the new top page is shown; once the last pushed page goes, that is the
    // shell.
    m_pages->setCurrentIndex(m_pages->count() - 1);
}

bool MainLayout::isPushed(const QWidget *widget) const
{
    // The loop starts at 1 so that widgets inside the shell's ordinary screen never count as
    // pushed. A widget nested inside a pushed page also counts.
    for (int i = 1; i < m_pages->count(); ++i) {
        const QWidget *page = m_pages->widget(i);
        if (page == widget || page->isAncestorOf(widget))
            return true;
    }
    return false;
}
