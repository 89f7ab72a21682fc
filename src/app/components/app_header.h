#pragma once

#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class QToolButton;
class UserMenu;

// The 68-pixel bar across the top of a workspace screen: "Back" on pushed screens, the title, and on
// the right the language chip, the connectivity chip, a bell and the user chip with its menu.
class AppHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppHeader)

public:
    using Navigate = std::function<void(const QString &)>;

    explicit AppHeader(const QString &title, Navigate onNavigate = {}, QWidget *parent = nullptr);

    QString title() const;
    // Opens the account menu below the user chip.
    UserMenu *openUserMenu();
    // What a menu entry does: "profile", "settings", "password" or "logout".
    void runMenuEntry(const QString &value);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Navigate m_onNavigate;
    QToolButton *m_back;
    ElidedLabel *m_title;
    QWidget *m_userChip;
};
