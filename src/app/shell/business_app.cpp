#include "shell/business_app.h"

#include "database/database_helper.h"
#include "l10n/locale_controller.h"
#include "services/auth_service.h"
#include "views/auth/auth_screen.h"
#include "views/main_layout.h"
#include "views/shared/store_error_screen.h"

#include <QStackedLayout>

BusinessApp::BusinessApp(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("BusinessApp"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    connect(&LocaleController::instance(), &ChangeNotifier::changed, this, &BusinessApp::rebuild);
    // Signing in, registering and signing out switch the whole window.
    connect(&AuthService::instance(), &ChangeNotifier::changed, this, &BusinessApp::rebuild);
    rebuild();
}

void BusinessApp::rebuild()
{
    QWidget *next = buildHome();
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (m_home)
        m_home->deleteLater();
    m_home = next;
}

void BusinessApp::retryStore()
{
    rebuild();
    // The accounts' start-up could not reach the store before: the initial administrator password and
    // the remembered sign-in are applied now. Its notification rebuilds the home once more.
    if (!qobject_cast<StoreErrorScreen *>(m_home))
        AuthService::instance().reinit();
}

QWidget *BusinessApp::buildHome()
{
    DatabaseHelper &store = DatabaseHelper::instance();
    try {
        store.database();
    } catch (const std::exception &e) {
        auto *screen = new StoreErrorScreen(store.getDatabasePath(), QString::fromUtf8(e.what()));
        connect(screen, &StoreErrorScreen::retryRequested, this, &BusinessApp::retryStore);
        return screen;
    }
    if (AuthService::instance().currentUser())
        return new MainLayout();
    return new AuthScreen();
}
