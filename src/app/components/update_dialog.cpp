/*
 * Builds the update dialog on the shared overlay card in one of two shapes, chosen once from
 * whether UpdateService holds a manifest: a short note with a Close button, or a full view with
 * version figures, release notes, progress, an error banner and four action buttons. In the full
 * view, redraw() rebuilds what is shown from the service on each change signal. Downloading and
 * installing are coroutines awaiting the service; their errors surface through its status, and
 * m_downloadRunning stops a second download from starting.
 */
#include "components/update_dialog.h"

#include "components/app_theme.h"
#include "components/labeled_field.h"
#include "components/message_box.h"
#include "services/updater/update_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// A thin rounded track filled to a fraction, or with a sliding segment while the amount is unknown.
class ProgressTrack final : public QWidget
{
public:
    explicit ProgressTrack(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(8);
        // A 30 ms tick advancing the phase by 2 out of 100 makes one sweep take about 1.5 s.
        m_motion.setInterval(30);
        QObject::connect(&m_motion, &QTimer::timeout, this, [this] {
            m_phase = (m_phase + 2) % 100;
            update();
        });
    }
    // A fraction in 0..1, or below 0 for "busy".
    void setFraction(double fraction)
    {
        m_fraction = fraction;
        // The timer runs only in busy mode; checking isActive keeps repeated busy calls from
        // restarting it, and any real fraction stops it.
        if (fraction < 0 && !m_motion.isActive())
            m_motion.start();
        else if (fraction >= 0)
            m_motion.stop();
        update();
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = rect();
        // Half the height gives round ends: the 8 px track uses a radius of 4.
        const qreal radius = track.height() / 2;
        painter.setBrush(AppTheme::primarySoft());
        painter.drawRoundedRect(track, radius, radius);
        QRectF fill = track;
        if (m_fraction >= 0) {
            // Clamped to 0..1, so an out-of-range value neither overflows the track nor inverts
            // the fill.
            fill.setWidth(track.width() * qBound(0.0, m_fraction, 1.0));
        } else {
            fill.setWidth(track.width() * 0.3);
            // The segment is 30% of the track and travels from fully off the left edge (phase 0,
            // left at -0.3w) to fully off the right (phase 100, left at w). On a 200 px track,
            // phase 50 puts its left at 130 - 60 = 70 px.
            fill.moveLeft((track.width() * 1.3) * m_phase / 100.0 - fill.width());
            // Clipping keeps the segment inside the track while it is partly past either end.
            painter.setClipRect(track);
        }
        // A zero-width fill is skipped, so a fraction of 0 shows only the bare track.
        if (fill.width() > 0) {
            painter.setBrush(AppTheme::primary());
            painter.drawRoundedRect(fill, radius, radius);
        }
    }

private:
    double m_fraction = 0.0;
    int m_phase = 0;
    QTimer m_motion;
};

namespace {

bool hasManifest()
{
    return UpdateService::instance().manifest().has_value();
}

QLabel *label(const QString &text, int size, int weight, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Plain text, so captions and version strings are never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(size)
                         .arg(weight)
                         .arg(colour.name()));
    return l;
}

// One of the three figures: a caption over a value on a tinted tile.
QLabel *figure(QHBoxLayout *into, const QString &caption, bool highlighted, QWidget *parent)
{
    // Returns only the value label for later updates; each tile gets stretch 1, so the three tiles
    // share the row evenly.
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("figureTile"));
    tile->setAttribute(Qt::WA_StyledBackground, true);
    tile->setStyleSheet(
        QStringLiteral("QWidget#figureTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg((highlighted ? AppTheme::primarySoft() : AppTheme::surfaceTint()).name(),
                 (highlighted ? AppTheme::primaryBorder() : AppTheme::border()).name()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    column->addWidget(label(caption, 11, 600, AppTheme::mutedText(), tile));
    QLabel *value = label({}, 17, 700, highlighted ? AppTheme::primary() : AppTheme::text(), tile);
    column->addWidget(value);
    into->addWidget(tile, 1);
    return value;
}

// Digests are one long word each: let the label break them so the card keeps its width.
QString breakable(const QString &text)
{
    // Counts the current run of non-space characters; when it passes 32, a zero-width space goes
    // in before the character and the count restarts at 1. A 64-character hex digest thus becomes
    // 32 characters, one break point, then 32 more.
    QString out;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > 32) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

} // namespace

QString UpdateDialog::_formatBytes(qint64 bytes)
{
    // Zero and negative counts both read "0 B".
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static const char *units[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    // Divides by 1024 until the value is under 1024 or the unit is GB: 5,242,880 bytes becomes
    // "5.0 MB". Larger sizes stay in GB with a bigger number, and small counts still get a
    // decimal, as in "500.0 B".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

UpdateDialog *showUpdateDialog(QWidget *context)
{
    // open() returns at once; the caller is not blocked while the dialog is shown.
    auto *dialog = new UpdateDialog(context);
    dialog->open();
    return dialog;
}

// The manifest check picks both the title and the card width, 580 px for the full view and 440 px
// for the short note. m_hasManifest fixes the shape for the dialog's lifetime.
UpdateDialog::UpdateDialog(QWidget *anchor)
    : OverlayDialog(anchor,
                    hasManifest() ? QStringLiteral("Software Update Available")
                                  : QStringLiteral("No Update Available"),
                    hasManifest() ? 580 : 440, hasManifest())
    , m_hasManifest(hasManifest())
{
    setObjectName(QStringLiteral("updateDialog"));
    card()->setMaximumHeight(600);
    // The short form returns here and never assigns the widget members below; redraw and
    // keyPressEvent check m_hasManifest before touching them.
    if (!m_hasManifest) {
        QLabel *text = label(QStringLiteral("Your application is already on the latest version."), 14, 400,
                             AppTheme::mutedText(), card());
        text->setWordWrap(true);
        body()->addWidget(text);
        connect(addButton(QStringLiteral("Close"), QStringLiteral("closeButton"), true),
                &QPushButton::clicked, this, &OverlayDialog::reject);
        return;
    }

    // The title row's close icon reminds later, and is hidden while a download or check of it runs.
    m_closeIcon = findChild<QToolButton *>(QStringLiteral("closeIcon"));
    // The lookup by name can fail, and every later use checks for null.
    if (m_closeIcon) {
        // Drops the icon's existing connections to this dialog before wiring it, so a click goes
        // through closeWithReminder and records the reminder as well as closing.
        disconnect(m_closeIcon, nullptr, this, nullptr);
        connect(m_closeIcon, &QToolButton::clicked, this, &UpdateDialog::closeWithReminder);
    }

    m_headline = label({}, 14, 400, AppTheme::mutedText(), card());
    m_headline->setObjectName(QStringLiteral("updateHeadline"));
    body()->addWidget(m_headline);
    body()->addSpacing(16);

    auto *figures = new QHBoxLayout();
    figures->setSpacing(10);
    m_installed = figure(figures, QStringLiteral("Installed Version"), false, card());
    m_available = figure(figures, QStringLiteral("Available Version"), true, card());
    m_size = figure(figures, QStringLiteral("Download Size"), false, card());
    m_installed->setObjectName(QStringLiteral("installedVersion"));
    m_available->setObjectName(QStringLiteral("availableVersion"));
    m_size->setObjectName(QStringLiteral("downloadSize"));
    body()->addLayout(figures);
    body()->addSpacing(18);

    body()->addWidget(
        label(QStringLiteral("What’s New in This Release:"), 14, 700, AppTheme::text(), card()));
    body()->addSpacing(8);
    m_notes = new QPlainTextEdit(card());
    m_notes->setObjectName(QStringLiteral("releaseNotes"));
    m_notes->setReadOnly(true);
    // A fixed height keeps long notes scrolling inside the box instead of growing the card.
    m_notes->setFixedHeight(120);
    m_notes->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 10px;"
                       " padding: 8px; color: %3; font-size: 13px; }")
            .arg(AppTheme::surfaceTint().name(), AppTheme::border().name(), AppTheme::text().name()));
    body()->addWidget(m_notes);

    m_progressBox = new QWidget(card());
    auto *progressColumn = new QVBoxLayout(m_progressBox);
    progressColumn->setContentsMargins(0, 16, 0, 0);
    progressColumn->setSpacing(8);
    auto *progressRow = new QHBoxLayout();
    m_progressText = label({}, 13, 600, AppTheme::text(), m_progressBox);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressSizes = label({}, 13, 500, AppTheme::mutedText(), m_progressBox);
    m_progressSizes->setObjectName(QStringLiteral("progressSizes"));
    progressRow->addWidget(m_progressText, 1);
    progressRow->addWidget(m_progressSizes);
    progressColumn->addLayout(progressRow);
    m_progress = new ProgressTrack(m_progressBox);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    progressColumn->addWidget(m_progress);
    body()->addWidget(m_progressBox);

    m_error = new ErrorBanner(card());
    m_error->setObjectName(QStringLiteral("updateError"));
    auto *errorHolder = new QVBoxLayout();
    errorHolder->setContentsMargins(0, 14, 0, 0);
    errorHolder->addWidget(m_error);
    body()->addLayout(errorHolder);

    m_remind = addButton(QStringLiteral("Remind Me Later"), QStringLiteral("remindLater"), false);
    connect(m_remind, &QPushButton::clicked, this, &UpdateDialog::closeWithReminder);
    m_cancel = addButton(QStringLiteral("Cancel Download"), QStringLiteral("cancelDownload"), false, true);
    // Only asks the service to stop; the buttons change through redraw when the service reports
    // its new status.
    connect(m_cancel, &QPushButton::clicked, this, [] { UpdateService::instance().cancelDownload(); });
    m_install = addButton(QStringLiteral("Restart && Install Now"), QStringLiteral("installNow"), true);
    connect(m_install, &QPushButton::clicked, this, &UpdateDialog::confirmInstall);
    m_download = addButton(QStringLiteral("Download Update"), QStringLiteral("downloadUpdate"), true);
    connect(m_download, &QPushButton::clicked, this, [this] { download(); });

    connect(&UpdateService::instance(), &ChangeNotifier::changed, this, &UpdateDialog::redraw);
    // Fills every field from the current service state before any change signal arrives.
    redraw();
}

void UpdateDialog::redraw()
{
    if (!m_hasManifest)
        return;
    const UpdateService &service = UpdateService::instance();
    const UpdateStatus status = service.status();
    const bool downloading = status == UpdateStatus::downloading;
    const bool verifying = status == UpdateStatus::verifying;

    if (const auto &manifest = service.manifest()) {
        const QString version = manifest->version.displayVersion();
        m_headline->setText(QStringLiteral("Korvane Trade Desk v") + version +
                            QStringLiteral(" is ready to install."));
        m_available->setText(version);
        m_size->setText(_formatBytes(manifest->byte_size));
        // Notes are replaced only when they differ, because setPlainText would reset the reader's
        // scroll position on every redraw.
        if (m_notes->toPlainText() != manifest->release_notes)
            m_notes->setPlainText(manifest->release_notes);
    }
    m_installed->setText(service.currentVersion().displayVersion());

    if (m_closeIcon)
        m_closeIcon->setVisible(!downloading && !verifying);
    m_progressBox->setVisible(downloading || verifying);
    const QString sizes =
        _formatBytes(service.bytesReceived()) + QStringLiteral(" / ") + _formatBytes(service.totalBytes());
    m_progressSizes->setText(sizes);
    // downloadProgress is a fraction: 0.25 shows "25.0%" and fills a quarter of the track.
    if (downloading) {
        m_progressText->setText(QStringLiteral("Downloading update: ") +
                                QString::number(service.downloadProgress() * 100, 'f', 1) + QLatin1Char('%'));
        m_progress->setFraction(service.downloadProgress());
    } else if (verifying) {
        m_progressText->setText(QStringLiteral("Verifying cryptographic SHA-256 digest..."));
        // -1 switches the track to the busy sweep, since verification has no measurable amount.
        m_progress->setFraction(-1);
    }
    // The error text is set only in the error status and cleared otherwise; long unbroken words
    // get break points first.
    m_error->setMessage(status == UpdateStatus::error ? breakable(service.errorMessage().value_or(QString()))
                                                      : QString());

    // While downloading, only Cancel is visible. Install takes Download's place once the status is
    // readyToInstall. Download is disabled while this dialog's own download runs, during
    // verification and during installation, so repeated clicks cannot start a second run.
    m_remind->setVisible(!downloading && !verifying);
    m_cancel->setVisible(downloading);
    m_install->setVisible(!downloading && status == UpdateStatus::readyToInstall);
    m_download->setVisible(!downloading && status != UpdateStatus::readyToInstall);
    m_download->setEnabled(!m_downloadRunning && !verifying && status != UpdateStatus::installing);
    m_install->setEnabled(status != UpdateStatus::installing);
}

void UpdateDialog::closeWithReminder()
{
    // The reminder is recorded before the dialog closes.
    UpdateService::instance().remindLater();
    reject();
}

void UpdateDialog::keyPressEvent(QKeyEvent *event)
{
    // Only the full view handles Escape here; the short note leaves it to the base class.
    if (event->key() == Qt::Key_Escape && m_hasManifest) {
        const UpdateStatus status = UpdateService::instance().status();
        // A running download or verification is ended with its own button, not by a stray key.
        if (status != UpdateStatus::downloading && status != UpdateStatus::verifying)
            closeWithReminder();
        // Accepting and returning even when nothing is done keeps Escape from reaching the base
        // class, which would close the dialog.
        event->accept();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

QCoro::Task<> UpdateDialog::download()
{
    // Guards against a second download while the first is still awaited.
    if (m_downloadRunning)
        co_return;
    // The dialog can be destroyed while the coroutine is suspended; the QPointer then turns null,
    // and no member may be touched after the await.
    QPointer<UpdateDialog> self(this);
    m_downloadRunning = true;
    redraw();
    try {
        co_await UpdateService::instance().downloadAndVerify();
    } catch (const std::exception &) {
        // The service's status carries the message.
    }
    if (!self)
        co_return;
    // Cleared after success or failure alike; the redraw enables Download again and shows any
    // error from the service status.
    m_downloadRunning = false;
    redraw();
}

void UpdateDialog::confirmInstall()
{
    QPointer<UpdateDialog> self(this);
    MessageBox::Options options;
    options.buttons = {QStringLiteral("Cancel"), QStringLiteral("Install Now")};
    // Captures the QPointer, so a choice made after the dialog is gone does nothing, and only
    // "Install Now" starts the install.
    options.onChosen = [self](const QString &button) {
        if (self && button == QLatin1String("Install Now"))
            self->install();
    };
    MessageBox::show(
        this, QStringLiteral("Confirm Installation & Restart"),
        QStringLiteral("The application will create a safe database backup, close all active windows, "
                       "and launch the installer.\n\nPlease save any unsaved work before proceeding."),
        options);
}

QCoro::Task<> UpdateDialog::install()
{
    try {
        co_await UpdateService::instance().installUpdateAndRestart();
    } catch (const std::exception &) {
        // Shown through the service's status.
    }
}
