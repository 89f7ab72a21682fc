/*
 * Turns an icon-font ligature name into a glyph. pixmap() draws the name centred in a transparent
 * square with the theme's icon font, and label() and icon() wrap that pixmap. The pixmap holds
 * devicePixelRatio times its logical size, 2 by default, so it stays sharp on dense screens.
 */
#include "components/material_icon.h"

#include "components/app_theme.h"

#include <QPainter>

namespace material_icon {

namespace {
QFont iconFont(int pixelSize)
{
    QFont font(AppTheme::iconFontFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
} // namespace

QLabel *label(const QString &name, int pixelSize, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(pixmap(name, color, pixelSize));
    l->setFixedSize(pixelSize, pixelSize);
    return l;
}

QPixmap pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio)
{
    // A 20 px icon at ratio 2 holds 40 by 40 pixels but lays out as 20 by 20.
    QPixmap pm(QSize(pixelSize, pixelSize) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(iconFont(pixelSize));
    p.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, name);
    return pm;
}

QIcon icon(const QString &name, const QColor &color, int pixelSize)
{
    return QIcon(pixmap(name, color, pixelSize));
}

} // namespace material_icon
