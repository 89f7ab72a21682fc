/*
 * Builds a popup frame of flat buttons from the kEntries table, plus a red "Sign Out" button added
 * after a divider. Each button's object name is its value, and the style sheet uses that name to
 * colour the logout entry. A click on any button goes through choose, which closes the popup and
 * then emits the value. popupBelow sizes the frame first, so the right-edge placement uses the
 * real width.
 */
#include "components/user_menu.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// label is the button text; value is both the button's object name and what entrySelected emits;
// icon is a material_icon name.
struct Entry
{
    const char *label;
    const char *value;
    const char *icon;
};

constexpr Entry kEntries[] = {
    {"My Profile", "profile", "person_outline"},
    {"Settings && Configuration", "settings", "settings"}, // "&&" shows one ampersand
    {"Change Password", "password", "lock_outline"},
};

} // namespace

UserMenu::UserMenu(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("UserMenu"));
    // The menu deletes itself once closed, so a caller must not keep the pointer after a choice or
    // an outside click.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(
        QStringLiteral("QFrame#UserMenu { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "QPushButton { background: transparent; border: none; border-radius: 8px; color: %3;"
                       "  text-align: left; padding: 9px 12px; font-weight: 500; font-size: 13px; }"
                       "QPushButton:hover { background: %4; }"
                       "QPushButton#logout { color: %5; }"
                       "QPushButton#logout:hover { background: %6; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name(), AppTheme::text().name(),
                 AppTheme::primarySoft().name(), AppTheme::errorStrong().name(),
                 AppTheme::errorSoft().name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    const auto addEntry = [this, layout](const QString &label, const QString &value, const QString &icon,
                                         const QColor &color) {
        auto *button = new QPushButton(label, this);
        // The object name carries the value, so the "QPushButton#logout" rules in the style sheet
        // match the Sign Out button alone.
        button->setObjectName(value);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(material_icon::icon(icon, color, 18));
        button->setIconSize(QSize(18, 18));
        // value is captured by copy, so the lambda keeps it after the loop's temporary QStrings
        // are gone.
        connect(button, &QPushButton::clicked, this, [this, value] { choose(value); });
        layout->addWidget(button);
    };
    for (const Entry &entry : kEntries)
        addEntry(QString::fromUtf8(entry.label), QString::fromLatin1(entry.value),
                 QString::fromLatin1(entry.icon), AppTheme::mutedText());
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1; border: none; margin: 4px 6px;").arg(AppTheme::border().name()));
    layout->addSpacing(3);
    layout->addWidget(divider);
    layout->addSpacing(3);
    addEntry(QStringLiteral("Sign Out"), QStringLiteral("logout"), QStringLiteral("logout"),
             AppTheme::error());
    // The width is fixed, so adjustSize in popupBelow only settles the height, and the menu always
    // spans 240 pixels.
    setFixedWidth(240);
}

void UserMenu::popupBelow(const QPoint &topRight)
{
    adjustSize();
    // Shifts left by the width so the right edge meets the point: with topRight at (1000, 60), the
    // top-left lands at (760, 60).
    move(topRight - QPoint(width(), 0));
    show();
}

void UserMenu::choose(const QString &value)
{
    // Closing comes before the signal, so the popup is hidden before a listener opens whatever the
    // choice leads to. The deferred delete lets the emit still run on a live object.
    close();
    emit entrySelected(value);
}
