/*
 * Builds the workspace header bar and wires its controls. The back button pops the enclosing
 * NavigationStack, and showEvent decides on each show whether it is visible. The user chip's name,
 * role and avatar letter are read from AuthService once, when the header is built. Clicking the
 * chip opens a new UserMenu whose entrySelected signal goes to runMenuEntry, which opens a dialog,
 * signs out or calls the navigate callback. paintEvent draws the surface fill and a one-pixel
 * bottom border itself.
 */
#include "components/app_header.h"

#include "components/app_theme.h"
#include "components/change_password_dialog.h"
#include "components/elided_label.h"
#include "components/material_icon.h"
#include "components/navigation_stack.h"
#include "components/network_status_indicator.h"
#include "components/profile_dialog.h"
#include "components/sign_out_dialog.h"
#include "components/user_display.h"
#include "components/user_menu.h"
#include "core/routes.h"
#include "services/auth_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A clickable rounded chip.
class Chip final : public QWidget
{
public:
    // WA_StyledBackground lets the style sheet paint the background and border of a plain QWidget.
    // WA_Hover is set only for clickable chips, so their :hover rule can take effect.
    explicit Chip(QWidget *parent, bool clickable)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_StyledBackground, true);
        setAttribute(Qt::WA_Hover, clickable);
        if (clickable)
            setCursor(Qt::PointingHandCursor);
    }
    // Left empty on the language chip, so releases on that chip do nothing.
    std::function<void()> onClick;

protected:
    // Qt delivers a release to the widget that took the press, so this fires only when both press
    // and release fall on the chip. Releasing after dragging off the chip cancels the click.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick();
    }
};

// The corner radius is half the size, which makes a circle, and the font is two fifths of the
// size. For the 34-pixel user avatar that gives a radius of 17 and a font of 68/5 = 13 px in
// integer division.
QLabel *avatarLabel(const QString &letter, int size, QWidget *parent)
{
    auto *avatar = new QLabel(letter, parent);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(size, size);
    avatar->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       "color: white; border-radius: %3px; font-weight: 700; font-size: %4px;")
            .arg(AppTheme::primary().name(), AppTheme::secondary().name())
            .arg(size / 2)
            .arg(size * 2 / 5));
    return avatar;
}

} // namespace

AppHeader::AppHeader(const QString &title, Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_onNavigate(std::move(onNavigate))
    , m_back(new QToolButton(this))
    , m_title(new ElidedLabel(title, this))
{
    setObjectName(QStringLiteral("AppHeader"));
    setFixedHeight(68);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 24, 0);
    row->setSpacing(12);

    m_back->setObjectName(QStringLiteral("back"));
    m_back->setIcon(material_icon::icon(QStringLiteral("arrow_back"), AppTheme::text(), 20));
    m_back->setIconSize(QSize(20, 20));
    m_back->setFixedSize(36, 36);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 18px; background: %2; }"
                       "QToolButton:hover { background: %3; }")
            .arg(AppTheme::border().name(), AppTheme::surface().name(), AppTheme::primarySoft().name()));
    // Hidden until showEvent finds that this header sits on a pushed screen.
    m_back->hide();
    // When there is no enclosing NavigationStack, the click does nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (NavigationStack *stack = NavigationStack::of(this))
            stack->popScreen();
    });
    row->addWidget(m_back);

    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(19);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setColor(AppTheme::text());
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Stretch factor 1 gives the title all the spare width, so it elides instead of pushing the
    // chips off the right edge.
    row->addWidget(m_title, 1);

    // Language: display only.
    auto *language = new Chip(this, false);
    language->setObjectName(QStringLiteral("language"));
    language->setStyleSheet(
        QStringLiteral("QWidget#language { background: %1; border: 1px solid %2; border-radius: 15px; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name()));
    language->setFixedHeight(30);
    auto *languageRow = new QHBoxLayout(language);
    languageRow->setContentsMargins(10, 0, 12, 0);
    languageRow->setSpacing(6);
    languageRow->addWidget(
        material_icon::label(QStringLiteral("language"), 16, AppTheme::mutedText(), language));
    auto *languageText = new QLabel(QStringLiteral("English"), language);
    languageText->setObjectName(QStringLiteral("languageText"));
    languageText->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1; border: none;")
                                    .arg(AppTheme::text().name()));
    languageRow->addWidget(languageText);
    row->addWidget(language);

    row->addWidget(new NetworkStatusIndicator(this));

    auto *bell = new QLabel(this);
    bell->setObjectName(QStringLiteral("notifications"));
    bell->setFixedSize(36, 36);
    bell->setAlignment(Qt::AlignCenter);
    bell->setPixmap(material_icon::pixmap(QStringLiteral("notifications_none"), AppTheme::mutedText(), 20));
    bell->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 18px; background: %2;")
                            .arg(AppTheme::border().name(), AppTheme::surface().name()));
    row->addWidget(bell);

    // Read once here: nothing updates the name, role or avatar labels later.
    const auto &user = AuthService::instance().currentUser();
    auto *chip = new Chip(this, true);
    chip->setObjectName(QStringLiteral("userChip"));
    chip->setStyleSheet(
        QStringLiteral("QWidget#userChip { background: %1; border: 1px solid %2; border-radius: 22px; }"
                       "QWidget#userChip:hover { background: %3; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name(), AppTheme::hover().name()));
    chip->setFixedHeight(44);
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(5, 0, 10, 0);
    chipRow->setSpacing(9);
    chipRow->addWidget(avatarLabel(user_display::avatarLetter(user), 34, chip));
    auto *names = new QVBoxLayout();
    names->setSpacing(0);
    auto *name = new ElidedLabel(user_display::displayName(user), chip);
    name->setObjectName(QStringLiteral("userName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setColor(AppTheme::text());
    // Caps the name so a long display name elides rather than widening the chip.
    name->setMaximumWidth(150);
    auto *role = new ElidedLabel(user_display::roleLabel(user), chip);
    role->setObjectName(QStringLiteral("userRole"));
    QFont roleFont = role->font();
    roleFont.setPixelSize(11);
    role->setFont(roleFont);
    role->setColor(AppTheme::mutedText());
    names->addWidget(name);
    names->addWidget(role);
    chipRow->addLayout(names);
    chipRow->addWidget(material_icon::label(QStringLiteral("expand_more"), 18, AppTheme::mutedText(), chip));
    // The chip is a child of this header, so the captured this outlives any click.
    chip->onClick = [this] { openUserMenu(); };
    m_userChip = chip;
    row->addWidget(chip);
}

QString AppHeader::title() const
{
    return m_title->text();
}

// A fresh menu parented to the header is made on every call. The popup point is 6 px below the
// chip's bottom-right corner in global coordinates. The menu is returned so the caller can reach
// it.
UserMenu *AppHeader::openUserMenu()
{
    auto *menu = new UserMenu(this);
    connect(menu, &UserMenu::entrySelected, this, &AppHeader::runMenuEntry);
    menu->popupBelow(m_userChip->mapToGlobal(QPoint(m_userChip->width(), m_userChip->height() + 6)));
    return menu;
}

// Unknown values are ignored, and "settings" does nothing when no navigate callback was given.
// Both dialogs are parented to the header and opened with open(), not exec().
void AppHeader::runMenuEntry(const QString &value)
{
    if (value == QLatin1String("profile"))
        (new ProfileDialog(this))->open();
    else if (value == QLatin1String("settings")) {
        if (m_onNavigate)
            m_onNavigate(routes::settings);
    } else if (value == QLatin1String("password"))
        (new ChangePasswordDialog(this))->open();
    else if (value == QLatin1String("logout"))
        SignOutDialog::confirmAndSignOut(this);
}

void AppHeader::showEvent(QShowEvent *event)
{
    const NavigationStack *stack = NavigationStack::of(this);
    // Recomputed on every show, because the same header may be shown whether or not its screen has
    // been pushed.
    m_back->setVisible(stack && stack->isPushed(this));
    QWidget::showEvent(event);
}

void AppHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::surface());
    // The border is the last pixel row, at y = height() - 1; for the fixed 68-pixel height that is
    // row 67.
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::border());
}
