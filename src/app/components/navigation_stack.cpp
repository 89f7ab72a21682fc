/*
 * Walks up the parent widgets to the nearest one implementing NavigationStack; the widget itself
 * is not tested.
 */
#include "components/navigation_stack.h"

#include <QWidget>

NavigationStack *NavigationStack::of(const QWidget *widget)
{
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *stack = dynamic_cast<NavigationStack *>(w))
            return stack;
    }
    return nullptr;
}
