#pragma once

#include <QColor>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the bill entry and statement screens share.
namespace entry_widgets {

// "₹" and the amount with two decimals ("₹1234.50", "₹-12.00").
QString rupees(double value);

// A white card with a hairline border; its layout is the caller's.
QFrame *card(QWidget *parent = nullptr);
// A label in the given size, weight and colour (text colour when invalid), on no background.
QLabel *text(const QString &text, int pixelSize, int weight = 400, const QColor &color = {},
             QWidget *parent = nullptr);
// A link-like button with a leading back arrow.
QPushButton *backLink(const QString &text, QWidget *parent = nullptr);

// A form field read strictly: nothing for an empty field (when `emptyIs` is given, that value), the
// number when it is a finite number of at least `minimum`, else nothing and `ok` false.
struct Reading
{
    double value = 0.0;
    bool ok = false;
    bool empty = false;
};
Reading readField(const QString &text, double minimum, std::optional<double> emptyIs = std::nullopt);

} // namespace entry_widgets
