#pragma once

#include "services/sync/sync_progress.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

class BusySpinner;
class ErrorBanner;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The data card of the settings screen: the cloud copy (local discovery, run buttons, progress, last
// result) and the master-data export and import. It redraws whenever NeonSyncService notifies.
class SyncSettingsCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncSettingsCard)

public:
    explicit SyncSettingsCard(QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QLineEdit *importPathField() const { return m_importPath; }

    // The chip texts of a discovery summary, in screen order.
    static QStringList chipTexts(const nlohmann::ordered_json &summary);
    // The line of a completed run's success box.
    static QString completedText(const SyncProgress &progress);

    QCoro::Task<> exportData();
    QCoro::Task<> browseImportFile();
    void importData();

signals:
    // An export or import has ended (tests wait for it).
    void actionFinished();

private:
    void redraw();
    void setBusy(bool busy);
    QCoro::Task<> runImport(QString path);
    QCoro::Task<> startRun(bool historical);
    QCoro::Task<> discover();

    bool m_busy = false;
    QWidget *m_discovering;
    QWidget *m_discoveryPanel;
    QPushButton *m_refresh;
    QList<QLabel *> m_chips;
    QLabel *m_status;
    QLabel *m_total;
    QLabel *m_success;
    ErrorBanner *m_error;
    QWidget *m_buttons;
    QPushButton *m_historical;
    QPushButton *m_incremental;
    QWidget *m_running;
    QProgressBar *m_bar;
    QLabel *m_runMessage;
    BusySpinner *m_exchangeSpinner;
    QWidget *m_exchange;
    QLineEdit *m_importPath;
};
