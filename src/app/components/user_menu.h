#pragma once

#include <QFrame>

// The header's account menu: "My Profile", "Settings & Configuration", "Change Password" and, after a
// divider, "Sign Out" in red. Each entry reports its value ("profile", "settings", "password", "logout").
class UserMenu final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserMenu)

public:
    explicit UserMenu(QWidget *parent = nullptr);

    // Shows the menu with its top-right corner under the given global point.
    void popupBelow(const QPoint &topRight);
    void choose(const QString &value);

signals:
    void entrySelected(const QString &value);
};
