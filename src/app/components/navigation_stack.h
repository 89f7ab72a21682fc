#pragma once

class QWidget;

// Screens pushed over the shell (for example a record's details); headers offer "Back" on them.
class NavigationStack
{
public:
    virtual ~NavigationStack() = default;

    // The stack among the ancestors of `widget`, if any.
    static NavigationStack *of(const QWidget *widget);

    virtual void pushScreen(QWidget *screen) = 0;
    virtual void popScreen() = 0;
    // True when `widget` lies on a pushed screen, so there is a screen below it.
    virtual bool isPushed(const QWidget *widget) const = 0;
};
