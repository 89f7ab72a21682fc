/*
 * Shows the signed-in user's profile as an overlay dialog: avatar letter, name, upper-cased role
 * badge, a divider and two label/value rows. All of it is read from AuthService's current user
 * once, at construction, so it does not follow later changes. The only button accepts and closes.
 */
#include "components/profile_dialog.h"

#include "components/app_theme.h"
#include "components/user_display.h"
#include "services/auth_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row: the muted name at the left and the bold value pushed right by a stretch. Only the value
// label gets objectName, and it shows its text as plain text.
QWidget *infoRow(const QString &name, const QString &value, const QString &objectName, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *key = new QLabel(name, row);
    key->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::mutedText().name()));
    auto *text = new QLabel(value, row);
    text->setObjectName(objectName);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(AppTheme::text().name()));
    layout->addWidget(key);
    layout->addStretch(1);
    layout->addWidget(text);
    return row;
}

} // namespace

ProfileDialog::ProfileDialog(QWidget *anchor)
    : OverlayDialog(anchor, QStringLiteral("My Profile"), 400, true)
{
    setObjectName(QStringLiteral("ProfileDialog"));
    const auto &user = AuthService::instance().currentUser();

    auto *avatar = new QLabel(user_display::avatarLetter(user), card());
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    // A 72 by 72 square with a 36 px radius, half its side, makes the avatar a circle.
    avatar->setFixedSize(72, 72);
    avatar->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                       "color: white; border-radius: 36px; font-size: 30px; font-weight: 700;")
            .arg(AppTheme::primary().name(), AppTheme::secondary().name()));
    body()->addWidget(avatar, 0, Qt::AlignHCenter);
    body()->addSpacing(14);

    auto *name = new QLabel(user_display::displayName(user), card());
    name->setObjectName(QStringLiteral("name"));
    // Plain text, so a name containing markup characters is shown literally.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(AppTheme::text().name()));
    body()->addWidget(name);
    body()->addSpacing(8);

    auto *role = new QLabel(user_display::roleLabel(user).toUpper(), card());
    role->setObjectName(QStringLiteral("role"));
    QFont roleFont = role->font();
    // 1 px of extra spacing between letters of the upper-case badge.
    roleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    role->setFont(roleFont);
    role->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"
                                       "font-size: 10px; font-weight: 700;")
                            .arg(AppTheme::primarySoft().name(), AppTheme::secondary().name()));
    body()->addWidget(role, 0, Qt::AlignHCenter);
    body()->addSpacing(18);

    auto *divider = new QFrame(card());
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::border().name()));
    body()->addWidget(divider);
    body()->addSpacing(8);

    body()->addWidget(infoRow(QStringLiteral("Username"), user_display::username(user),
                              QStringLiteral("username"), card()));
    // The status is fixed text, not read from the user.
    body()->addWidget(infoRow(QStringLiteral("Account Status"), QStringLiteral("Active & Verified"),
                              QStringLiteral("status"), card()));

    // The only button, marked primary, closes the dialog with Accepted.
    connect(addButton(QStringLiteral("Close"), QStringLiteral("close"), true), &QPushButton::clicked, this,
            &OverlayDialog::accept);
}
