/*
 * Returns the nearest widget named "BusinessApp", itself included, else its window; null gives
 * null.
 */
#include "components/overlay_host.h"

#include <QWidget>

QWidget *overlayHost(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("BusinessApp"))
            return w;
    }
    return widget ? widget->window() : nullptr;
}
