#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class MotionEffect;
class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class SidebarNavItem;
class SidebarSectionToggle;

struct SidebarItem
{
    QString label;
    QString icon; // Material icon name
    QString route;
};

struct SidebarSection
{
    QString title;
    QList<SidebarItem> items;
    bool foldable = false; // "AI INSIGHTS"
};

// The fixed navigation panel at the left of the shell: brand, user card, the sections of screens, and
// the sign-out link. It keeps its hover and "AI INSIGHTS" state while the shell lives. The list of
// entries is one stop of the Tab chain: the arrow keys move a highlight over the entries (the "AI INSIGHTS"
// title among them), Enter or Space opens the highlighted one.
class Sidebar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sidebar)

public:
    static constexpr int kWidth = 248;
    using Navigate = std::function<void(const QString &)>;

    Sidebar(const QString &currentRoute, Navigate onNavigate, QWidget *parent = nullptr);

    static const QList<SidebarSection> &sections();
    static bool isItemActive(const QString &itemRoute, const QString &currentRoute);
    static bool aiItemsVisible(bool expanded, const QString &currentRoute);

    QString currentRoute() const { return m_currentRoute; }
    void setCurrentRoute(const QString &route);
    bool isAiExpanded() const { return m_aiExpanded; }
    void toggleAiSection();
    std::optional<QString> hoveredRoute() const { return m_hovered; }

    // The greeting and avatar follow the signed-in user.
    void refreshUser();
    void playEntrance();

    // The entry under the keyboard highlight while the list has the focus, else none.
    QWidget *keyboardEntry() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateItems();
    void setHovered(const QString &route, bool entered);
    QList<QWidget *> visibleEntries() const;
    void setKeyboardEntry(QWidget *entry);
    bool onListKey(int key);
    void scrollIntoView(QWidget *entry);
    void scrollToActive();
    void _scrollToActiveNow();

    QString m_currentRoute;
    Navigate m_onNavigate;
    bool m_aiExpanded = true;
    std::optional<QString> m_hovered;
    QList<SidebarNavItem *> m_items;
    QList<SidebarNavItem *> m_aiItems;
    SidebarSectionToggle *m_aiToggle = nullptr;
    QList<QWidget *> m_entries; // in list order: the AI toggle and every item
    QWidget *m_keyboardEntry = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QTimer m_scrollToActive;
    QLabel *m_avatar = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_date = nullptr;
    QWidget *m_content = nullptr;
    bool m_entrancePlayed = false;
};

// One entry of the list; painted, with active and hover states.
class SidebarNavItem final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarNavItem)

public:
    SidebarNavItem(const SidebarItem &item, QWidget *parent);

    const SidebarItem &item() const { return m_item; }
    bool isActive() const { return m_active; }
    bool isHovered() const { return m_hovered; }
    bool hasKeyboardFocus() const { return m_keyboardFocus; }
    void setActive(bool active);
    void setHovered(bool hovered);
    void setKeyboardFocus(bool focused);

signals:
    void clicked(const QString &route);
    void hoverChanged(const QString &route, bool entered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SidebarItem m_item;
    bool m_active = false;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// A section's title in the list.
class SidebarSectionTitle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarSectionTitle)

public:
    SidebarSectionTitle(const QString &title, QWidget *parent);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// The "AI INSIGHTS" title with its chevron.
class SidebarSectionToggle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarSectionToggle)

public:
    SidebarSectionToggle(const QString &title, QWidget *parent);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    bool hasKeyboardFocus() const { return m_keyboardFocus; }
    void setKeyboardFocus(bool focused);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    bool m_expanded = true;
    bool m_keyboardFocus = false;
};
