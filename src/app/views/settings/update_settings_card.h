#pragma once

#include "services/updater/update_service.h"

#include <QFrame>

class ErrorBanner;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The update card of the settings screen: status badge, installed version, channel, last check, the
// offered release and "Check for Updates Now". It redraws whenever UpdateService notifies.
class UpdateSettingsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateSettingsCard)

public:
    explicit UpdateSettingsCard(QWidget *parent = nullptr);

    static QString badgeText(UpdateStatus status, UpdateErrorType errorType);

private:
    void redraw();

    QLabel *m_badge;
    QComboBox *m_channel;
    QLabel *m_installed;
    QLabel *m_lastChecked;
    QWidget *m_offer;
    QLabel *m_offerTitle;
    QLabel *m_offerNotes;
    ErrorBanner *m_error;
    QLabel *m_notFoundNote;
    QLabel *m_signing;
    QPushButton *m_check;
};
