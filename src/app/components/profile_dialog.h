#pragma once

#include "components/overlay_dialog.h"

// The signed-in user's name, role, user name and account status.
class ProfileDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileDialog)

public:
    explicit ProfileDialog(QWidget *anchor);
};
