/*
 * Builds the fonts, tints and small widgets that the dashboard panels share. Every colour is read
 * from AppTheme at the moment of the call. The label and button makers create their widget under
 * the given parent, so Qt's parent ownership deletes it; callers only have to place it in a
 * layout.
 */
#include "views/dashboard/dashboard_style.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

#include <QLabel>
#include <QToolButton>

namespace dashboard_style {

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight)
{
    // Works on a copy, so the caller's font keeps its own size. Setting a pixel size replaces any
    // point size the base font carried.
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QLabel *panelTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("panelTitle"));
    // Plain text, so a title containing '<' or '&' is shown as written instead of being parsed as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(label->font(), 15, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::text().name()));
    return label;
}

QToolButton *arrowButton(const QString &tooltip, QWidget *parent, const QString &icon)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(18, 18));
    // An 18 px icon sits in a 32 px button, and the 16 px border radius in the style sheet makes
    // the button a circle.
    button->setIcon(material_icon::icon(icon, AppTheme::primary(), 18));
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 16px; }"
                       "QToolButton:hover { background: %3; border-color: %4; }"
                       "QToolButton:pressed { background: %4; }"
                       "QToolButton:focus { border-color: %4; outline: none; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name(), AppTheme::primarySoft().name(),
                 AppTheme::primaryBorder().name()));
    return button;
}

QColor purchasesColor()
{
    // Each flow colour is a theme role looked up on every call, not a stored value.
    return AppTheme::warning();
}

QColor stockColor()
{
    return AppTheme::info();
}

QColor salesColor()
{
    return AppTheme::primary();
}

} // namespace dashboard_style
