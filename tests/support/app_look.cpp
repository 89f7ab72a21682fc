#include "support/app_look.h"

#include "components/app_theme.h"

#include <QApplication>

// Saves the application's palette, font and style sheet in the member initialisers, then loads the
// bundled fonts and applies the light theme. The destructor puts the three saved settings back in
// reverse order.
AppLook::AppLook()
    : m_palette(QApplication::palette())
    , m_font(QApplication::font())
    , m_styleSheet(qApp->styleSheet())
{
    // The build puts the assets beside the program, in data/bundle.
    AppTheme::loadFonts(QStringLiteral(QT_TESTCASE_BUILDDIR "/../data/bundle"));
    const AppTheme::Theme theme = AppTheme::lightTheme();
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    qApp->setStyleSheet(theme.styleSheet);
}

AppLook::~AppLook()
{
    qApp->setStyleSheet(m_styleSheet);
    QApplication::setFont(m_font);
    QApplication::setPalette(m_palette);
}
