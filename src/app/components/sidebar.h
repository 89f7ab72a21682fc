#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MotionEffect;
class QLabel;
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
// the sign-out link. It keeps its hover and "AI INSIGHTS" state while the shell lives.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateItems();
    void setHovered(const QString &route, bool entered);

    QString m_currentRoute;
    Navigate m_onNavigate;
    bool m_aiExpanded = true;
    std::optional<QString> m_hovered;
    QList<SidebarNavItem *> m_items;
    QList<SidebarNavItem *> m_aiItems;
    SidebarSectionToggle *m_aiToggle = nullptr;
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
    void setActive(bool active);
    void setHovered(bool hovered);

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

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    bool m_expanded = true;
};
