#include "views/shared/welcome_screen.h"

#include "core/app_config.h"
#include "core/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(10);

    auto *name = new QLabel(AppConfig::appName(), this);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: 700; color: %1;").arg(AppTheme::secondary().name()));
    layout->addWidget(name);

    auto *tagline = new QLabel(QStringLiteral("Business Management Software"), this);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setProperty("muted", true);
    layout->addWidget(tagline);
}
