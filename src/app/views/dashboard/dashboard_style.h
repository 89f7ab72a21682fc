#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

// Fonts, tints and the small recurring parts of the dashboard's panels.
namespace dashboard_style {

using Navigate = std::function<void(const QString &)>;

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal);
QColor withAlpha(QColor color, qreal alpha);

// A panel's heading: one line, bold.
QLabel *panelTitle(const QString &text, QWidget *parent);
// A round icon button with an arrow leading to another screen.
QToolButton *arrowButton(const QString &tooltip, QWidget *parent,
                         const QString &icon = QStringLiteral("north_east"));

// The panels' colours: purchases amber, stock blue, sales violet.
QColor purchasesColor();
QColor stockColor();
QColor salesColor();

} // namespace dashboard_style
