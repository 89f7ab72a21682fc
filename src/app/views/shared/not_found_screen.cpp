/*
 * Builds the screen shown for a route that matches no screen: a header titled "Page Not Found", a
 * centred card quoting the route, and a button that asks the navigator for the dashboard.
 */
#include "views/shared/not_found_screen.h"

#include "components/app_header.h"
#include "components/empty_state_card.h"
#include "core/routes.h"

#include <QPushButton>
#include <QVBoxLayout>

NotFoundScreen::NotFoundScreen(const QString &route, Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotFoundScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppHeader(QStringLiteral("Page Not Found"), onNavigate, this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(32, 32, 32, 32);
    // An empty route would leave the quotes blank, so it is shown as "(empty)" instead.
    const QString shown = route.isEmpty() ? QStringLiteral("(empty)") : route;
    auto *card = new EmptyStateCard(QStringLiteral("travel_explore"), QStringLiteral("Page not found"),
                                    QStringLiteral("No screen is called \"%1\".").arg(shown), this);
    card->setMaximumWidth(560);
    // With this stretch of 1 and the closing one of 2, the card and button sit a third of the way
    // down the free space.
    body->addStretch(1);
    body->addWidget(card, 0, Qt::AlignHCenter);
    body->addSpacing(18);
    auto *home = new QPushButton(QStringLiteral("Go to Dashboard"), this);
    home->setObjectName(QStringLiteral("goToDashboard"));
    home->setCursor(Qt::PointingHandCursor);
    connect(home, &QPushButton::clicked, this, [onNavigate] {
        // The navigator may be empty, and then the button does nothing.
        if (onNavigate)
            onNavigate(routes::dashboard);
    });
    body->addWidget(home, 0, Qt::AlignHCenter);
    body->addStretch(2);
    layout->addLayout(body, 1);
}
