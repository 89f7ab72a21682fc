#pragma once

#include "components/overlay_dialog.h"

#include <qcoro/qcorotask.h>

class ErrorBanner;
class LabeledField;
class QPushButton;

// Current password, then the new one twice. "Update Password" stores it and closes on success, or
// shows the problem and stays open; "Cancel" and the close icon close it.
class ChangePasswordDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangePasswordDialog)

public:
    explicit ChangePasswordDialog(QWidget *anchor);

    QString errorText() const;
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> submit();

    LabeledField *m_current;
    LabeledField *m_new;
    LabeledField *m_confirm;
    ErrorBanner *m_error;
    QPushButton *m_update;
    bool m_busy = false;
};
