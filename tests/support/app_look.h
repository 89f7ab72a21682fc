#pragma once

#include <QFont>
#include <QPalette>

// The program's look for widget tests while it lives: the bundled fonts, the theme's palette, font and
// style sheet, as the module applies them at start. The previous look comes back afterwards.
class AppLook final
{
public:
    AppLook();
    ~AppLook();
    AppLook(const AppLook &) = delete;
    AppLook &operator=(const AppLook &) = delete;

private:
    QPalette m_palette;
    QFont m_font;
    QString m_styleSheet;
};
