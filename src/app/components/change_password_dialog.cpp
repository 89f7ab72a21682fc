/*
 * A modal overlay with three password fields above an error banner. The Update button and Return
 * in the confirm field both run submit. submit asks the auth service to change the password, then
 * either shows the returned problem or accepts and shows a toast on the parent widget. m_busy and
 * the disabled button keep a second request from starting while one is in flight.
 */
#include "components/change_password_dialog.h"

#include "components/labeled_field.h"
#include "components/toast.h"
#include "services/auth_service.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ChangePasswordDialog::ChangePasswordDialog(QWidget *anchor)
    : OverlayDialog(anchor, QStringLiteral("Change Password"), 440, true)
    , m_current(new LabeledField(QStringLiteral("Current Password"), QString(),
                                 QStringLiteral("lock_outline"), LabeledField::Kind::Password, card()))
    , m_new(new LabeledField(QStringLiteral("New Password"), QString(), QStringLiteral("lock_reset"),
                             LabeledField::Kind::Password, card()))
    , m_confirm(new LabeledField(QStringLiteral("Confirm Password"), QString(), QStringLiteral("lock_reset"),
                                 LabeledField::Kind::Password, card()))
    , m_error(new ErrorBanner(card()))
{
    setObjectName(QStringLiteral("ChangePasswordDialog"));
    m_current->setObjectName(QStringLiteral("currentPassword"));
    m_new->setObjectName(QStringLiteral("newPassword"));
    m_confirm->setObjectName(QStringLiteral("confirmPassword"));

    body()->addWidget(m_error);
    body()->addSpacing(4);
    for (LabeledField *field : {m_current, m_new, m_confirm}) {
        body()->addWidget(field);
        body()->addSpacing(14);
    }
    connect(m_confirm->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });

    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false), &QPushButton::clicked, this,
            &OverlayDialog::reject);
    m_update = addButton(QStringLiteral("Update Password"), QStringLiteral("update"), true);
    connect(m_update, &QPushButton::clicked, this, [this] { submit(); });
}

QString ChangePasswordDialog::errorText() const
{
    return m_error->message();
}

QCoro::Task<> ChangePasswordDialog::submit()
{
    // Return and the button can both fire, so a submit made while a request is running returns at
    // once.
    if (m_busy)
        co_return;
    m_busy = true;
    m_update->setEnabled(false);
    m_error->setMessage({});
    // The dialog can be destroyed while the await is pending. In that case self is null when it
    // resumes, and the coroutine ends without touching any member.
    QPointer<ChangePasswordDialog> self(this);
    QWidget *host = parentWidget();
    const AuthService::Message problem =
        co_await AuthService::instance().changePassword(m_current->text(), m_new->text(), m_confirm->text());
    if (!self)
        co_return;
    m_busy = false;
    m_update->setEnabled(true);
    // A set problem means the change failed. The dialog stays open with the message and lays
    // itself out again for the taller banner.
    if (problem) {
        m_error->setMessage(*problem);
        place();
        co_return;
    }
    // The toast goes to the host read before the await, not to the dialog that is closing.
    accept();
    Toast::show(host, QStringLiteral("Password updated successfully."));
}
