#pragma once

#include "components/overlay_dialog.h"

// "Are you sure you want to end your current session?" with "Cancel" and a red "Sign Out".
class SignOutDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignOutDialog)

public:
    explicit SignOutDialog(QWidget *anchor);

    // Opens the confirmation; confirming closes it, then signs out through AuthService.
    static SignOutDialog *confirmAndSignOut(QWidget *anchor);
};
