/*
 * Builds a confirmation card on the shared overlay dialog: a muted, wrapping message with Cancel
 * wired to reject and Sign Out wired to accept. confirmAndSignOut creates the dialog on the heap,
 * ties its accepted signal to AuthService::logout and opens it without blocking, so logout runs
 * only when the user confirms.
 */
#include "components/sign_out_dialog.h"

#include "components/app_theme.h"
#include "services/auth_service.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SignOutDialog::SignOutDialog(QWidget *anchor)
    : OverlayDialog(anchor, QStringLiteral("Sign Out"), 420, false)
{
    setObjectName(QStringLiteral("SignOutDialog"));
    auto *text = new QLabel(QStringLiteral("Are you sure you want to end your current session?"), card());
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;")
                            .arg(AppTheme::mutedText().name()));
    body()->addWidget(text);

    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false), &QPushButton::clicked, this,
            &OverlayDialog::reject);
    connect(addButton(QStringLiteral("Sign Out"), QStringLiteral("signOut"), true, true),
            &QPushButton::clicked, this, &OverlayDialog::accept);
}

SignOutDialog *SignOutDialog::confirmAndSignOut(QWidget *anchor)
{
    auto *dialog = new SignOutDialog(anchor);
    // finished() comes after the dialog has hidden itself: the sign-out starts once it is closed.
    connect(dialog, &OverlayDialog::accepted, &AuthService::instance(),
            [] { AuthService::instance().logout(); });
    // open() rather than exec(): the call returns at once, and the user's answer arrives later
    // through the accepted signal connected above.
    dialog->open();
    return dialog;
}
