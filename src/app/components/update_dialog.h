#pragma once

#include "components/overlay_dialog.h"

#include <qcoro/qcorotask.h>

class ErrorBanner;
class ProgressTrack;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The offered release and the steps to it: download with progress, verification, and the confirmed
// installation. Everything it shows comes from UpdateService, so reopening it shows a running download.
class UpdateDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateDialog)

public:
    explicit UpdateDialog(QWidget *anchor);

    // "0 B", "500.0 B", "1.5 KB", "1.0 MB"; never past GB.
    static QString _formatBytes(qint64 bytes);

    QCoro::Task<> download();
    // Opens the installation confirmation.
    void confirmInstall();
    bool isDownloadRunning() const { return m_downloadRunning; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();
    void closeWithReminder();
    QCoro::Task<> install();

    bool m_hasManifest;
    bool m_downloadRunning = false;
    QToolButton *m_closeIcon = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_installed = nullptr;
    QLabel *m_available = nullptr;
    QLabel *m_size = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_progressBox = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_progressSizes = nullptr;
    ProgressTrack *m_progress = nullptr;
    ErrorBanner *m_error = nullptr;
    QPushButton *m_remind = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_download = nullptr;
};

// Opens the dialog over the window of `context`; a click outside does not close it.
UpdateDialog *showUpdateDialog(QWidget *context);
