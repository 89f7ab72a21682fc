#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QString>

// Material Design icons by ligature name ("error_outline", "dashboard", ...).
namespace material_icon {

QLabel *label(const QString &name, int pixelSize, const QColor &color, QWidget *parent = nullptr);
QIcon icon(const QString &name, const QColor &color, int pixelSize = 20);
QPixmap pixmap(const QString &name, const QColor &color, int pixelSize, qreal devicePixelRatio = 2.0);

} // namespace material_icon
