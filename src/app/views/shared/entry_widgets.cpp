/*
 * Builds the shared labels, cards and back buttons, styled through theme colours and through
 * dynamic properties that the application stylesheet can select on. Also provides readField, the
 * strict reader the entry forms use to validate their inputs.
 */
#include "views/shared/entry_widgets.h"

#include "components/app_theme.h"
#include "components/material_icon.h"
#include "format/money.h"
#include "format/number_text.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace entry_widgets {

QString rupees(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    // The "card" property is what the stylesheet can match to give the frame its card look.
    frame->setProperty("card", true);
    return frame;
}

QLabel *text(const QString &content, int pixelSize, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(content, parent);
    // Plain text, so a product or party name containing "<" or "&" is shown as typed rather than
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;"
                       " border: none;")
            .arg(pixelSize)
            .arg(weight)
            .arg((color.isValid() ? color : AppTheme::text()).name()));
    return label;
}

QPushButton *backLink(const QString &content, QWidget *parent)
{
    auto *back = new QPushButton(content, parent);
    back->setProperty("flat", true);
    back->setIcon(material_icon::icon(QStringLiteral("arrow_back"), AppTheme::primary(), 18));
    back->setCursor(Qt::PointingHandCursor);
    return back;
}

// With minimum 0: "" and emptyIs 0 gives {0, ok, empty}; "" with no emptyIs gives {0, not ok,
// empty}; "-3" gives {0, not ok}; "2.5" gives {2.5, ok}.
Reading readField(const QString &content, double minimum, std::optional<double> emptyIs)
{
    const NumberReading reading = readNumber(content);
    if (reading.status == NumberReading::Status::Empty)
        return {emptyIs.value_or(0.0), emptyIs.has_value(), true};
    if (!reading.isNumber() || reading.value < minimum)
        return {0.0, false, false};
    return {reading.value, true, false};
}

} // namespace entry_widgets
