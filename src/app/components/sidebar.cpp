/*
 * Builds the fixed left navigation panel from a static table of sections, turning each row into a
 * painted SidebarNavItem and each section heading into a plain title or the one foldable toggle.
 * Sidebar keeps the current route, the fold state, the hovered route and the keyboard highlight,
 * and pushes them into the entry widgets through updateItems, setHovered and setKeyboardEntry.
 * Clicks and keys only report a route through the Navigate callback; the owner must call
 * setCurrentRoute to move the active mark. An event filter on the list widget turns focus and key
 * presses into highlight moves. On first show the content fades and slides in, and scrolling to
 * the active entry is deferred to a zero-interval timer.
 */
#include "components/sidebar.h"

#include "components/app_theme.h"
#include "components/material_icon.h"
#include "components/motion.h"
#include "components/motion_effect.h"
#include "components/sign_out_dialog.h"
#include "components/user_display.h"
#include "core/routes.h"
#include "services/auth_service.h"

#include <QDate>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Works on a copy of the base font; letter spacing is applied only when positive, so the default 0
// keeps the base font's own spacing.
QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight, qreal letterSpacing = 0)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    if (letterSpacing > 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Section titles: small capitals-style text, one left edge for all of them.
constexpr int kTitleHeight = 26;
constexpr qreal kTitleIndent = 12;

QFont titleFont(const QFont &base)
{
    return pixelFont(base, 10, QFont::Bold, 1);
}

// Only the left side of the box is shrunk, by kTitleIndent, so plain titles and the toggle's title
// start at the same x whatever box width each passes.
void paintTitle(QPainter &p, const QFont &base, const QString &title, const QRectF &box)
{
    p.setFont(titleFont(base));
    p.setPen(AppTheme::faintText());
    p.drawText(box.adjusted(kTitleIndent, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
}

// The keyboard highlight: an accent ring inside the entry.
void paintKeyboardRing(QPainter &p, const QRectF &box)
{
    QPainterPath ring;
    // Inset by one pixel because the 2-pixel pen is centred on the path; the outer half then ends
    // exactly at the box edge instead of being clipped.
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    p.strokePath(ring, QPen(AppTheme::primary(), 2));
}

// Lays the content out at the sidebar's size, shifted by the entrance offset.
class SlidingHost final : public QWidget
{
public:
    using QWidget::QWidget;
    // Assigned by Sidebar just after both widgets exist; resizes before that are ignored.
    QWidget *content = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The content has no layout in the host, so it is given the host's whole rectangle at the
        // origin on each resize.
        if (content)
            content->setGeometry(QRect(QPoint(0, 0), event->size()));
    }
};

} // namespace

// Built on the first call and shared by every Sidebar. The order here is the order of titles and
// items in the list, and only AI INSIGHTS sets foldable, which the constructor relies on when it
// stores m_aiToggle.
const QList<SidebarSection> &Sidebar::sections()
{
    static const QList<SidebarSection> all = {
        {QStringLiteral("OVERVIEW"),
         {{QStringLiteral("Dashboard"), QStringLiteral("dashboard"), routes::dashboard}}},
        {QStringLiteral("AI INSIGHTS"),
         {{QStringLiteral("AI Business Copilot"), QStringLiteral("smart_toy"), routes::aiCopilot},
          {QStringLiteral("Inventory Intelligence"), QStringLiteral("batch_prediction"), routes::aiInventory},
          {QStringLiteral("Financial Intelligence"), QStringLiteral("trending_up"), routes::aiFinance},
          {QStringLiteral("Invoice AI"), QStringLiteral("document_scanner"), routes::aiInvoice},
          {QStringLiteral("Sales Forecast"), QStringLiteral("timeline"), routes::aiForecast},
          {QStringLiteral("Risk & Actions"), QStringLiteral("warning_amber"), routes::aiRisks}},
         true},
        {QStringLiteral("PARTIES"),
         {{QStringLiteral("Suppliers"), QStringLiteral("storefront"), routes::sellers},
          {QStringLiteral("Customers"), QStringLiteral("groups"), routes::buyers}}},
        {QStringLiteral("INVENTORY"),
         {{QStringLiteral("Products"), QStringLiteral("inventory_2"), routes::products},
          {QStringLiteral("Stock Valuation"), QStringLiteral("warehouse"), routes::stock}}},
        {QStringLiteral("TRANSACTIONS"),
         {{QStringLiteral("Purchases"), QStringLiteral("shopping_bag"), routes::purchases},
          {QStringLiteral("Sales Invoices"), QStringLiteral("receipt_long"), routes::sales},
          {QStringLiteral("Print Hub"), QStringLiteral("print"), routes::print}}},
        {QStringLiteral("FINANCE & REPORTS"),
         {{QStringLiteral("Payments"), QStringLiteral("account_balance_wallet"), routes::payments},
          {QStringLiteral("Reports & Analytics"), QStringLiteral("insights"), routes::reports}}},
        {QStringLiteral("CONFIGURATION"),
         {{QStringLiteral("Settings"), QStringLiteral("tune"), routes::settings}}},
    };
    return all;
}

// Customers and Suppliers also stay active on the buyer or seller detail routes, so the list still
// marks the parent screen while a detail page is open.
bool Sidebar::isItemActive(const QString &itemRoute, const QString &currentRoute)
{
    if (itemRoute == currentRoute)
        return true;
    if (itemRoute == routes::buyers)
        return routes::isBuyerDetails(currentRoute);
    if (itemRoute == routes::sellers)
        return routes::isSellerDetails(currentRoute);
    return false;
}

// An AI route in use keeps the AI items shown even while the section is folded.
bool Sidebar::aiItemsVisible(bool expanded, const QString &currentRoute)
{
    return expanded || currentRoute.startsWith(routes::aiPrefix);
}

Sidebar::Sidebar(const QString &currentRoute, Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_currentRoute(currentRoute)
    , m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(kWidth);
    // A zero-interval single-shot timer runs the scroll on a later event-loop pass; restarting it
    // before it fires merges several requests into one.
    m_scrollToActive.setSingleShot(true);
    m_scrollToActive.setInterval(0);
    connect(&m_scrollToActive, &QTimer::timeout, this, &Sidebar::_scrollToActiveNow);

    // The content sits under a SlidingHost rather than a layout, so a graphics effect can shift it
    // while the host keeps the sidebar's size. The right margin of 1 leaves paintEvent's border
    // column uncovered.
    auto *host = new SlidingHost(this);
    auto *hostLayout = new QVBoxLayout(this);
    hostLayout->setContentsMargins(0, 0, 1, 0);
    hostLayout->addWidget(host);
    m_content = new QWidget(host);
    host->content = m_content;

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 20, 16, 14);
    column->setSpacing(0);

    // Brand.
    auto *brand = new QHBoxLayout();
    brand->setSpacing(10);
    auto *logo = new QLabel(m_content);
    logo->setObjectName(QStringLiteral("brandLogo"));
    logo->setFixedSize(38, 38);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(material_icon::pixmap(QStringLiteral("insert_chart"), Qt::white, 22));
    logo->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       "border-radius: 11px;")
            .arg(AppTheme::primary().name(), AppTheme::secondary().name()));
    brand->addWidget(logo);
    auto *brandText = new QVBoxLayout();
    brandText->setSpacing(1);
    auto *product = new QLabel(QStringLiteral("Korvane Trade Desk"), m_content);
    product->setObjectName(QStringLiteral("productName"));
    product->setFont(pixelFont(font(), 15, QFont::Bold));
    product->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::text().name()));
    auto *tagline = new QLabel(QStringLiteral("Billing & Intelligence"), m_content);
    tagline->setObjectName(QStringLiteral("tagline"));
    tagline->setFont(pixelFont(font(), 11, QFont::Medium));
    tagline->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::mutedText().name()));
    brandText->addWidget(product);
    brandText->addWidget(tagline);
    brand->addLayout(brandText, 1);
    column->addLayout(brand);
    column->addSpacing(18);

    // User card.
    auto *card = new QWidget(m_content);
    card->setObjectName(QStringLiteral("userCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(
        QStringLiteral("QWidget#userCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 %1, stop:1 %3); border: 1px solid %2; border-radius: 14px; }")
            .arg(AppTheme::primarySoft().name(), AppTheme::primaryBorder().name(),
                 AppTheme::surfaceTint().name()));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    cardLayout->setSpacing(8);
    auto *cardTop = new QHBoxLayout();
    m_avatar = new QLabel(card);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(36, 36);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       "color: white; border-radius: 18px; font-size: 15px; font-weight: 700;")
            .arg(AppTheme::primary().name(), AppTheme::secondary().name()));
    cardTop->addWidget(m_avatar);
    cardTop->addStretch(1);
    auto *setup = new QPushButton(QStringLiteral("Setup"), card);
    setup->setObjectName(QStringLiteral("setup"));
    setup->setCursor(Qt::PointingHandCursor);
    setup->setIcon(material_icon::icon(QStringLiteral("settings"), AppTheme::secondary(), 14));
    setup->setIconSize(QSize(14, 14));
    setup->setFixedHeight(24);
    setup->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 11px;"
                       " padding: 0 10px; font-size: 11px; font-weight: 600; }"
                       "QPushButton:hover { background: %4; }")
            .arg(AppTheme::surface().name(), AppTheme::secondary().name(), AppTheme::primaryBorder().name(),
                 AppTheme::primarySoft().name()));
    connect(setup, &QPushButton::clicked, this, [this] {
        if (m_onNavigate)
            m_onNavigate(routes::settings);
    });
    cardTop->addWidget(setup, 0, Qt::AlignTop);
    cardLayout->addLayout(cardTop);
    m_date = new QLabel(card);
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setFont(pixelFont(font(), 10, QFont::Bold, 0.6));
    m_date->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(AppTheme::mutedText().name()));
    cardLayout->addWidget(m_date);
    m_greeting = new QLabel(card);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    m_greeting->setFont(pixelFont(font(), 13, QFont::DemiBold));
    m_greeting->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(AppTheme::text().name()));
    // With the Ignored horizontal policy and a small minimum, a long greeting cannot widen the
    // card; refreshUser elides the text instead.
    m_greeting->setMinimumWidth(10);
    m_greeting->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cardLayout->addWidget(m_greeting);
    column->addWidget(card);
    column->addSpacing(14);

    // Navigation list.
    auto *scroll = new QScrollArea(m_content);
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("navScroll"));
    // The list inside takes the focus, not its frame.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
            "QScrollBar:vertical { width: 6px; margin: 0; background: transparent; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }")
            .arg(AppTheme::border().name()));
    auto *list = new QWidget(scroll);
    m_list = list;
    list->setObjectName(QStringLiteral("navList"));
    // TabFocus makes the list a single stop in the Tab chain; the filter installed next handles
    // the arrow keys inside it.
    list->setFocusPolicy(Qt::TabFocus);
    list->installEventFilter(this);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (const SidebarSection &section : sections()) {
        listLayout->addSpacing(8);
        // Only the foldable section gets a toggle, and the toggle joins m_entries so the arrow
        // keys can reach it; plain titles are kept out of the keyboard order.
        if (section.foldable) {
            m_aiToggle = new SidebarSectionToggle(section.title, list);
            m_aiToggle->setObjectName(QStringLiteral("section:") + section.title);
            connect(m_aiToggle, &SidebarSectionToggle::clicked, this, &Sidebar::toggleAiSection);
            listLayout->addWidget(m_aiToggle);
            m_entries.append(m_aiToggle);
        } else {
            auto *title = new SidebarSectionTitle(section.title, list);
            title->setObjectName(QStringLiteral("section:") + section.title);
            listLayout->addWidget(title);
        }
        for (const SidebarItem &entry : section.items) {
            auto *item = new SidebarNavItem(entry, list);
            connect(item, &SidebarNavItem::clicked, this, [this](const QString &route) {
                if (m_onNavigate)
                    m_onNavigate(route);
            });
            // Hover goes through Sidebar so that at most one route is shown hovered across all
            // items.
            connect(item, &SidebarNavItem::hoverChanged, this, &Sidebar::setHovered);
            listLayout->addWidget(item);
            m_items.append(item);
            m_entries.append(item);
            // Items of the foldable section are also kept apart, so updateItems can show or hide
            // them together.
            if (section.foldable)
                m_aiItems.append(item);
        }
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // Footer.
    auto *divider = new QWidget(m_content);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::border().name()));
    column->addSpacing(8);
    column->addWidget(divider);
    column->addSpacing(10);
    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(6, 0, 0, 0);
    auto *dot = new QLabel(m_content);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppTheme::success().name()));
    footer->addWidget(dot);
    footer->addSpacing(6);
    auto *online = new QLabel(QStringLiteral("SYSTEM ONLINE"), m_content);
    online->setObjectName(QStringLiteral("systemOnline"));
    online->setFont(pixelFont(font(), 10, QFont::Bold, 0.8));
    online->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::success().name()));
    footer->addWidget(online);
    footer->addStretch(1);
    auto *signOut = new QPushButton(QStringLiteral("Sign Out"), m_content);
    signOut->setObjectName(QStringLiteral("signOut"));
    signOut->setCursor(Qt::PointingHandCursor);
    signOut->setIcon(material_icon::icon(QStringLiteral("logout"), AppTheme::error(), 16));
    signOut->setIconSize(QSize(16, 16));
    signOut->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 6px 8px;"
                       " font-size: 12px; font-weight: 600; border-radius: 8px; }"
                       "QPushButton:hover { background: %2; }")
            .arg(AppTheme::errorStrong().name(), AppTheme::errorSoft().name()));
    connect(signOut, &QPushButton::clicked, this, [this] { SignOutDialog::confirmAndSignOut(this); });
    footer->addWidget(signOut);
    column->addLayout(footer);

    // The card is refreshed whenever the auth service reports a change. The first calls fill it
    // and set each item's active and visible state before the panel is shown.
    connect(&AuthService::instance(), &ChangeNotifier::changed, this, &Sidebar::refreshUser);
    refreshUser();
    updateItems();
}

void Sidebar::refreshUser()
{
    const auto &user = AuthService::instance().currentUser();
    m_avatar->setText(user_display::avatarLetter(user));
    const QString greeting = QStringLiteral("Welcome back, ") + user_display::firstName(user);
    // Elided to kWidth − 60, 188 pixels at 248. The full text stays available as the tooltip and
    // the fullText property.
    m_greeting->setText(m_greeting->fontMetrics().elidedText(greeting, Qt::ElideRight, kWidth - 60));
    m_greeting->setToolTip(greeting);
    m_greeting->setProperty("fullText", greeting);
    // A fixed English (US) locale and upper case give the same date text whatever the system
    // locale is.
    m_date->setText(QLocale(QLocale::English, QLocale::UnitedStates)
                        .toString(QDate::currentDate(), QStringLiteral("dddd, MMM d"))
                        .toUpper());
}

void Sidebar::setCurrentRoute(const QString &route)
{
    // The state is updated first, then a deferred scroll is requested, so an entry just unfolded
    // by an AI route already has its place when the scroll runs.
    m_currentRoute = route;
    updateItems();
    scrollToActive();
}

void Sidebar::toggleAiSection()
{
    m_aiExpanded = !m_aiExpanded;
    updateItems();
}

void Sidebar::setHovered(const QString &route, bool entered)
{
    // A leave clears the hover only if it still names that route, so a late leave from the
    // previous item cannot wipe a newer hover. Each item then compares its own route with the
    // single hovered one.
    if (entered)
        m_hovered = route;
    else if (m_hovered == route)
        m_hovered.reset();
    for (SidebarNavItem *item : m_items)
        item->setHovered(m_hovered == item->item().route);
}

void Sidebar::updateItems()
{
    const bool aiVisible = aiItemsVisible(m_aiExpanded, m_currentRoute);
    for (SidebarNavItem *item : m_items) {
        item->setActive(isItemActive(item->item().route, m_currentRoute));
        // Only AI items change visibility; every other item is always shown.
        if (m_aiItems.contains(item))
            item->setVisible(aiVisible);
    }
    if (m_aiToggle)
        m_aiToggle->setExpanded(m_aiExpanded);
    // A highlighted item that was just folded away hands the highlight to its section's title.
    if (m_keyboardEntry && !visibleEntries().contains(m_keyboardEntry))
        setKeyboardEntry(m_aiToggle);
}

// Uses isHidden, the entry's own flag, so entries still count as shown while the sidebar itself is
// hidden.
QList<QWidget *> Sidebar::visibleEntries() const
{
    QList<QWidget *> shown;
    for (QWidget *entry : m_entries) {
        if (!entry->isHidden())
            shown.append(entry);
    }
    return shown;
}

QWidget *Sidebar::keyboardEntry() const
{
    return m_keyboardEntry;
}

// Leaves at most one entry flagged. nullptr clears every flag and skips the scroll.
void Sidebar::setKeyboardEntry(QWidget *entry)
{
    m_keyboardEntry = entry;
    for (SidebarNavItem *item : m_items)
        item->setKeyboardFocus(item == entry);
    if (m_aiToggle)
        m_aiToggle->setKeyboardFocus(m_aiToggle == entry);
    if (entry)
        scrollIntoView(entry);
}

bool Sidebar::eventFilter(QObject *watched, QEvent *event)
{
    // Only events for the navigation list are handled here; all others take the default path.
    if (watched != m_list)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The highlight starts on the active entry, else on the first.
        QWidget *start = nullptr;
        // Picks the last active visible item. With none, the first shown entry is used, or nullptr
        // when the list is empty, since value(0) falls back to a null pointer.
        for (SidebarNavItem *item : m_items) {
            if (item->isActive() && !item->isHidden())
                start = item;
        }
        const QList<QWidget *> shown = visibleEntries();
        setKeyboardEntry(start ? start : shown.value(0));
        break;
    }
    case QEvent::FocusOut:
        setKeyboardEntry(nullptr);
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys with Ctrl, Alt or Meta are left for shortcuts.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            break;
        // A handled key is consumed so the list does not also process it.
        if (onListKey(key->key()))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Sidebar::onListKey(int key)
{
    const QList<QWidget *> shown = visibleEntries();
    if (shown.isEmpty())
        return false;
    // at is −1 when nothing is highlighted, so Up clamps to index 0 and Down moves to index 0.
    // With three entries and at 2, Down stays at 2.
    const qsizetype at = shown.indexOf(m_keyboardEntry);
    switch (key) {
    case Qt::Key_Up:
        setKeyboardEntry(shown.at(qMax<qsizetype>(at - 1, 0)));
        return true;
    case Qt::Key_Down:
        setKeyboardEntry(shown.at(qMin(at + 1, shown.size() - 1)));
        return true;
    case Qt::Key_Home:
        setKeyboardEntry(shown.front());
        return true;
    case Qt::Key_End:
        setKeyboardEntry(shown.back());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Return, Enter and Space are consumed even when they do nothing. Opening an item only
        // reports its route; the highlight stays where it is.
        if (m_keyboardEntry == m_aiToggle) {
            toggleAiSection();
        } else if (auto *item = qobject_cast<SidebarNavItem *>(m_keyboardEntry)) {
            if (m_onNavigate)
                m_onNavigate(item->item().route);
        }
        return true;
    default:
        return false;
    }
}

void Sidebar::scrollIntoView(QWidget *entry)
{
    // Keeps a 6-pixel vertical margin around the entry when scrolling it into view, and none
    // horizontally.
    m_scroll->ensureWidgetVisible(entry, 0, 6);
}

void Sidebar::scrollToActive()
{
    // Entries shown or hidden a moment ago have their places once the pending layout requests have run.
    m_scrollToActive.start();
}

void Sidebar::_scrollToActiveNow()
{
    // Scrolls to the first active, shown item; if there is none, the list does not move.
    for (SidebarNavItem *item : m_items) {
        if (item->isActive() && !item->isHidden()) {
            scrollIntoView(item);
            return;
        }
    }
}

void Sidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The entrance plays once in the Sidebar's life, but the scroll to the active entry is
    // requested on every show.
    if (!m_entrancePlayed)
        playEntrance();
    scrollToActive();
}

void Sidebar::playEntrance()
{
    m_entrancePlayed = true;
    // The effect starts transparent and 28 pixels to the left before it is installed, so the first
    // paint already matches the animation's start.
    auto *motion = new MotionEffect(m_content);
    motion->setOpacity(0);
    motion->setOffset(QPointF(-28, 0));
    m_content->setGraphicsEffect(motion);
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(motion::duration(350));
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // With t = 0.5 the opacity is 0.5 and the offset is −14 pixels. OutCubic makes most of the
    // travel happen early. Using motion as the context drops the connection if the effect is
    // deleted first.
    connect(anim, &QVariantAnimation::valueChanged, motion, [motion](const QVariant &value) {
        const qreal t = value.toReal();
        motion->setOpacity(t);
        motion->setOffset(QPointF(-28 * (1 - t), 0));
    });
    // Drawn straight again once in place.
    connect(anim, &QVariantAnimation::finished, m_content, [this] { m_content->setGraphicsEffect(nullptr); });
    // DeleteWhenStopped frees the animation once it ends.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::surface());
    // The border is drawn in the rightmost pixel column, the one the host layout's right margin
    // keeps free.
    p.fillRect(QRect(width() - 1, 0, 1, height()), AppTheme::border());
}

SidebarNavItem::SidebarNavItem(const SidebarItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    // The nav: prefix plus the route gives each item an object name unique per route.
    setObjectName(QStringLiteral("nav:") + item.route);
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void SidebarNavItem::setActive(bool active)
{
    // Each setter returns early when the value is unchanged, so repeated calls from Sidebar do not
    // repaint.
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void SidebarNavItem::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

void SidebarNavItem::setKeyboardFocus(bool focused)
{
    if (m_keyboardFocus == focused)
        return;
    m_keyboardFocus = focused;
    update();
}

void SidebarNavItem::enterEvent(QEnterEvent *event)
{
    // Reports hover to Sidebar instead of setting m_hovered, because Sidebar decides which single
    // item shows as hovered.
    emit hoverChanged(m_item.route, true);
    QWidget::enterEvent(event);
}

void SidebarNavItem::leaveEvent(QEvent *event)
{
    emit hoverChanged(m_item.route, false);
    QWidget::leaveEvent(event);
}

void SidebarNavItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts a click only for a left release inside the item, so dragging off before releasing
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_item.route);
    QWidget::mouseReleaseEvent(event);
}

void SidebarNavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel antialiased border on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_active) {
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        p.fillPath(path, AppTheme::primarySoft());
        p.setPen(QPen(AppTheme::primaryBorder(), 1));
        p.drawPath(path);
        // Accent bar at the left edge.
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::primary());
        // On a 40-pixel item the box is 39 high, so the bar is 21 pixels tall, starting 9.5 pixels
        // from the top.
        p.drawRoundedRect(QRectF(box.left() + 1, box.top() + 9, 3.5, box.height() - 18), 2, 2);
    } else if (m_hovered || m_keyboardFocus) {
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        p.fillPath(path, AppTheme::hover());
    }
    if (m_keyboardFocus)
        paintKeyboardRing(p, box);
    const QColor iconColor = m_active    ? AppTheme::primary()
                             : m_hovered ? AppTheme::secondary()
                                         : AppTheme::mutedText();
    // The 19-pixel icon sits at x 14, (40 − 19) / 2 = 10.5 pixels from the top.
    p.drawPixmap(QPointF(14, (height() - 19) / 2.0),
                 material_icon::pixmap(m_item.icon, iconColor, 19, devicePixelRatioF()));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(m_active ? QFont::DemiBold : QFont::Medium);
    p.setFont(f);
    p.setPen(m_active ? AppTheme::secondary() : AppTheme::text());
    // The text starts at x 44, right of the icon, and ends 8 pixels before the right edge (44 +
    // width − 52).
    const QRectF textRect(44, 0, width() - 52, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(m_item.label, Qt::ElideRight, int(textRect.width())));
}

SidebarSectionTitle::SidebarSectionTitle(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    // Shares kTitleHeight with the toggle, so both heading kinds take the same space in the list.
    setFixedHeight(kTitleHeight);
}

void SidebarSectionTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTitle(p, font(), m_title, rect());
}

SidebarSectionToggle::SidebarSectionToggle(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setFixedHeight(kTitleHeight);
    setCursor(Qt::PointingHandCursor);
}

void SidebarSectionToggle::setExpanded(bool expanded)
{
    // Always repaints, unlike the keyboard-focus setter, so the chevron matches even on a repeated
    // call.
    m_expanded = expanded;
    update();
}

void SidebarSectionToggle::setKeyboardFocus(bool focused)
{
    if (m_keyboardFocus == focused)
        return;
    m_keyboardFocus = focused;
    update();
}

void SidebarSectionToggle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void SidebarSectionToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_keyboardFocus) {
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        p.fillPath(path, AppTheme::hover());
        paintKeyboardRing(p, box);
    }
    // The title box stops 30 pixels short of the right edge, leaving room for the 18-pixel chevron
    // drawn at width − 26.
    paintTitle(p, font(), m_title, QRectF(0, 0, width() - 30, height()));
    p.drawPixmap(
        QPointF(width() - 26, (height() - 18) / 2.0),
        material_icon::pixmap(m_expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                              AppTheme::faintText(), 18, devicePixelRatioF()));
}
