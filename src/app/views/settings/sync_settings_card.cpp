/*
 * Drives the card for the cloud copy and for the local JSON file. Cloud state lives in the
 * NeonSyncService singleton: the constructor connects its changed signal to redraw, which
 * recomputes every visible part from the discovery summary and the sync progress, plus the local
 * busy flag for the file area. Each action is a coroutine that holds a QPointer to the card. After
 * an await it touches the card only while that pointer is still set, since the card can be
 * destroyed while a dialog, file picker or service call is pending. A cloud run is followed by a
 * fresh discovery; export and import set busy around their work and emit actionFinished at the
 * end.
 */
#include "views/settings/sync_settings_card.h"

#include "views/settings/settings_card_parts.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/input_field.h"
#include "components/labeled_field.h"
#include "components/material_icon.h"
#include "components/message_box.h"
#include "components/toast.h"
#include "format/number_text.h"
#include "services/platform/file_selector_service.h"
#include "services/sync/neon_sync_service.h"
#include "services/sync_service.h"
#include "views/shared/entry_widgets.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Json = nlohmann::ordered_json;

// The exception text is read as UTF-8.
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Plain text keeps counts and messages from being read as rich text; the style is set whole, and
// redraw later replaces it for the status chip.
QLabel *chip(const QColor &text, const QColor &background, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 6px 12px;"
                       " font-size: 12px; font-weight: 600; }")
            .arg(text.name(), background.name()));
    return label;
}

// The name is used both as object name and in the selector, so the border applies to this frame
// only and not to the labels inside it, which are QFrames too.
QFrame *panel(const QString &name, const QColor &background, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
            .arg(name, background.name(), AppTheme::border().name()));
    return frame;
}

// A missing key or a non-number yields 0, so a partial summary shows zeros instead of throwing;
// for example {"count":"5"} gives 0 because the value is a string.
std::int64_t intOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

// As intOf, but read as a double, so fractional amounts survive.
double amountOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Reads summary.tables.<table>.count. The key is checked first because nlohmann's const operator[]
// on a missing key is undefined behaviour; a missing "tables" or table gives 0.
std::int64_t tableCount(const Json &summary, const char *table)
{
    const auto tables = summary.find("tables");
    if (tables == summary.end() || !tables->contains(table))
        return 0;
    return intOf((*tables)[table], "count");
}

} // namespace

// Returns six texts in the order of the six chips, and redraw pairs them by index. A missing
// financial_summary becomes an empty object, so the sales and purchase figures read 0. For
// example, sale_invoices_count 3 gives "Sales: 3 (₹…)", with the amount formatted by
// plainNumberText.
QStringList SyncSettingsCard::chipTexts(const Json &summary)
{
    const Json financial = summary.value("financial_summary", Json::object());
    return {QStringLiteral("Sales: %1 (₹%2)")
                .arg(intOf(financial, "sale_invoices_count"))
                .arg(plainNumberText(amountOf(financial, "sale_total_amount"))),
            QStringLiteral("Purchases: %1 (₹%2)")
                .arg(intOf(financial, "purchase_invoices_count"))
                .arg(plainNumberText(amountOf(financial, "purchase_total_amount"))),
            QStringLiteral("Payments: %1").arg(tableCount(summary, "payments")),
            QStringLiteral("Products: %1").arg(tableCount(summary, "products")),
            QStringLiteral("Customers: %1").arg(tableCount(summary, "customers")),
            QStringLiteral("Vendors: %1").arg(tableCount(summary, "vendors"))};
}

// For example, message "Done", 120 records and 4 tables give "Done (120 records backfilled across
// 4 tables)".
QString SyncSettingsCard::completedText(const SyncProgress &progress)
{
    return QStringLiteral("%1 (%2 records backfilled across %3 tables)")
        .arg(progress.message)
        .arg(progress.recordsSynced)
        .arg(progress.tablesCompleted);
}

// Builds the cloud panel and the file area, subscribes to the service, draws once and starts a
// discovery. Texts that depend on state, such as the chips, the status and the historical button
// label, are left empty here and filled by redraw.
SyncSettingsCard::SyncSettingsCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("syncSettingsCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 22);
    column->setSpacing(14);
    // The export is a plain JSON file: nothing on this card claims it is encrypted.
    settings_card::addHead(
        column, this, QStringLiteral("cloud_sync"), QStringLiteral("Data Synchronization & Cloud Backup"),
        QStringLiteral("Export products, sellers and buyers to a plain JSON file, or back up "
                       "every record to your cloud PostgreSQL database."));

    // The cloud copy.
    QFrame *cloud = panel(QStringLiteral("cloudSection"), AppTheme::surfaceTint(), this);
    auto *cloudColumn = new QVBoxLayout(cloud);
    cloudColumn->setContentsMargins(18, 16, 18, 16);
    cloudColumn->setSpacing(12);
    auto *cloudHead = new QHBoxLayout();
    cloudHead->setSpacing(8);
    cloudHead->addWidget(
        material_icon::label(QStringLiteral("cloud_upload"), 20, AppTheme::primary(), cloud));
    cloudHead->addWidget(
        entry_widgets::text(QStringLiteral("Neon Cloud Synchronization"), 15, 700, AppTheme::text(), cloud),
        1);
    cloudColumn->addLayout(cloudHead);
    cloudColumn->addWidget(settings_card::muted(
        QStringLiteral(
            "Synchronize all existing historical invoices, products, and customer records securely to "
            "Neon PostgreSQL."),
        cloud));

    // This spinner row shows only while a discovery runs and no summary exists yet; a refresh with
    // an older summary keeps the panel visible instead.
    m_discovering = new QWidget(cloud);
    m_discovering->setObjectName(QStringLiteral("discoveringRow"));
    auto *discoveringRow = new QHBoxLayout(m_discovering);
    discoveringRow->setContentsMargins(0, 4, 0, 4);
    discoveringRow->setSpacing(10);
    discoveringRow->addWidget(new BusySpinner(18, AppTheme::primary(), m_discovering));
    discoveringRow->addWidget(
        settings_card::muted(QStringLiteral("Discovering local business database records..."), m_discovering),
        1);
    cloudColumn->addWidget(m_discovering);

    m_discoveryPanel = panel(QStringLiteral("discoveryPanel"), AppTheme::surface(), cloud);
    auto *discovery = new QVBoxLayout(m_discoveryPanel);
    discovery->setContentsMargins(16, 12, 16, 14);
    discovery->setSpacing(10);
    auto *discoveryHead = new QHBoxLayout();
    auto *discoveryTexts = new QVBoxLayout();
    discoveryTexts->setSpacing(2);
    discoveryTexts->addWidget(
        entry_widgets::text(QStringLiteral("Local Database Discovery (Active & Connected)"), 13, 700,
                            AppTheme::text(), m_discoveryPanel));
    discoveryTexts->addWidget(settings_card::muted(
        QStringLiteral("Automatic schema and table inspection via application database layer"),
        m_discoveryPanel));
    discoveryHead->addLayout(discoveryTexts, 1);
    // Refresh restarts discovery; redraw disables it and changes its label while one is running.
    m_refresh = new QPushButton(QStringLiteral("Refresh"), m_discoveryPanel);
    m_refresh->setObjectName(QStringLiteral("refreshDiscovery"));
    m_refresh->setProperty("secondary", true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setIcon(material_icon::icon(QStringLiteral("refresh"), AppTheme::primary(), 18));
    connect(m_refresh, &QPushButton::clicked, this, [this] { discover(); });
    discoveryHead->addWidget(m_refresh, 0, Qt::AlignTop);
    discovery->addLayout(discoveryHead);
    auto *chips = new QGridLayout();
    chips->setHorizontalSpacing(8);
    chips->setVerticalSpacing(8);
    // Six chips in a 2×3 grid: row i/3, column i%3, so i=4 sits at row 1, column 1. The count must
    // match the six texts from chipTexts.
    for (int i = 0; i < 6; ++i) {
        QLabel *c = chip(AppTheme::secondary(), AppTheme::primarySoft(), m_discoveryPanel);
        c->setObjectName(QStringLiteral("discoveryChip%1").arg(i));
        chips->addWidget(c, i / 3, i % 3);
        m_chips.append(c);
    }
    // Stretch on the empty fourth column keeps the three chip columns at their natural width,
    // flush left.
    chips->setColumnStretch(3, 1);
    discovery->addLayout(chips);
    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(12);
    m_status = chip(AppTheme::success(), AppTheme::successSoft(), m_discoveryPanel);
    m_status->setObjectName(QStringLiteral("syncStatusChip"));
    statusRow->addWidget(m_status);
    // Created empty; redraw sets the total once a summary exists.
    m_total = settings_card::muted({}, m_discoveryPanel);
    m_total->setObjectName(QStringLiteral("totalLocalRecords"));
    statusRow->addWidget(m_total, 1);
    discovery->addLayout(statusRow);
    cloudColumn->addWidget(m_discoveryPanel);

    // Shown by redraw only after a completed run, with the text from completedText.
    m_success = new QLabel(cloud);
    m_success->setObjectName(QStringLiteral("syncSuccess"));
    m_success->setWordWrap(true);
    m_success->setTextFormat(Qt::PlainText);
    m_success->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 10px 14px;"
                       " font-size: 13px; font-weight: 600; }")
            .arg(AppTheme::success().name(), AppTheme::successSoft().name()));
    cloudColumn->addWidget(m_success);
    m_error = new ErrorBanner(cloud);
    m_error->setObjectName(QStringLiteral("syncError"));
    cloudColumn->addWidget(m_error);

    m_buttons = new QWidget(cloud);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    // No text here: redraw chooses between the retry label and the historical label from the sync
    // stage.
    m_historical = new QPushButton(m_buttons);
    m_historical->setObjectName(QStringLiteral("startHistoricalSync"));
    m_historical->setCursor(Qt::PointingHandCursor);
    m_historical->setIcon(material_icon::icon(QStringLiteral("cloud_upload"), Qt::white, 18));
    // true asks the service for a historical run; the incremental button below passes false.
    connect(m_historical, &QPushButton::clicked, this, [this] { startRun(true); });
    buttons->addWidget(m_historical);
    m_incremental = new QPushButton(QStringLiteral("Incremental Sync"), m_buttons);
    m_incremental->setObjectName(QStringLiteral("incrementalSync"));
    m_incremental->setProperty("secondary", true);
    m_incremental->setCursor(Qt::PointingHandCursor);
    m_incremental->setIcon(material_icon::icon(QStringLiteral("sync"), AppTheme::primary(), 18));
    connect(m_incremental, &QPushButton::clicked, this, [this] { startRun(false); });
    buttons->addWidget(m_incremental);
    buttons->addStretch(1);
    cloudColumn->addWidget(m_buttons);

    // This area and the button row swap visibility in redraw, so the start buttons are hidden
    // while a run is in progress.
    m_running = new QWidget(cloud);
    m_running->setObjectName(QStringLiteral("syncRunning"));
    auto *running = new QVBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(8);
    m_bar = new QProgressBar(m_running);
    m_bar->setObjectName(QStringLiteral("syncProgress"));
    // The range of 0 to 1000 lets redraw scale the progress fraction by 1000 for 0.1% steps;
    // 0.4567 becomes 456.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                        " QProgressBar::chunk { background: %2; border-radius: 4px; }")
                             .arg(AppTheme::primarySoft().name(), AppTheme::primary().name()));
    running->addWidget(m_bar);
    auto *messageRow = new QHBoxLayout();
    messageRow->setSpacing(8);
    messageRow->addWidget(new BusySpinner(14, AppTheme::primary(), m_running));
    m_runMessage = settings_card::muted({}, m_running);
    m_runMessage->setObjectName(QStringLiteral("syncMessage"));
    messageRow->addWidget(m_runMessage, 1);
    running->addLayout(messageRow);
    cloudColumn->addWidget(m_running);
    column->addWidget(cloud);

    // The master-data file.
    m_exchangeSpinner = new BusySpinner(24, AppTheme::primary(), this);
    m_exchangeSpinner->setObjectName(QStringLiteral("exchangeBusy"));
    column->addWidget(m_exchangeSpinner, 0, Qt::AlignHCenter);
    m_exchange = new QWidget(this);
    auto *exchange = new QVBoxLayout(m_exchange);
    exchange->setContentsMargins(0, 4, 0, 0);
    exchange->setSpacing(10);
    // "&&" shows a literal ampersand, since a single & marks a keyboard mnemonic in a button
    // label.
    auto *exportButton = new QPushButton(QStringLiteral("Browse && Export Data (Local)"), m_exchange);
    exportButton->setObjectName(QStringLiteral("exportData"));
    exportButton->setProperty("secondary", true);
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setIcon(material_icon::icon(QStringLiteral("file_download"), AppTheme::primary(), 18));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportData(); });
    exchange->addWidget(exportButton, 0, Qt::AlignLeft);
    exchange->addWidget(entry_widgets::text(QStringLiteral("Import & Restore Database Backup:"), 13, 700,
                                            AppTheme::text(), m_exchange));
    auto *importRow = new QHBoxLayout();
    importRow->setSpacing(10);
    m_importPath = new QLineEdit(m_exchange);
    m_importPath->setObjectName(QStringLiteral("importPath"));
    // Read-only, so the path comes only from the browse action; importData still trims it before
    // use.
    m_importPath->setReadOnly(true);
    QAction *browse =
        m_importPath->addAction(material_icon::icon(QStringLiteral("folder_open"), AppTheme::primary(), 18),
                                QLineEdit::TrailingPosition);
    browse->setToolTip(QStringLiteral("Browse File"));
    browse->setObjectName(QStringLiteral("browseImportFile"));
    connect(browse, &QAction::triggered, this, [this] { browseImportFile(); });
    importRow->addWidget(new InputField(QStringLiteral("Selected File Path"), m_importPath, {}, m_exchange),
                         1);
    auto *importButton = new QPushButton(QStringLiteral("Sync Inward"), m_exchange);
    importButton->setObjectName(QStringLiteral("syncInward"));
    importButton->setCursor(Qt::PointingHandCursor);
    importButton->setIcon(material_icon::icon(QStringLiteral("file_upload"), Qt::white, 18));
    // importData is a plain method: it only validates the path and opens the confirmation, and the
    // coroutine starts from the dialog.
    connect(importButton, &QPushButton::clicked, this, &SyncSettingsCard::importData);
    importRow->addWidget(importButton, 0, Qt::AlignBottom);
    exchange->addLayout(importRow);
    column->addWidget(m_exchange);

    // Every service change redraws the whole card, including changes caused by other screens.
    connect(&NeonSyncService::instance(), &ChangeNotifier::changed, this, &SyncSettingsCard::redraw);
    redraw();
    // The first redraw shows the initial state before discovery starts and sets the service's
    // discovering flag.
    discover();
}

// Idempotent: every call recomputes all visibility and texts from the service and m_busy, so it is
// safe to call from any change.
void SyncSettingsCard::redraw()
{
    const NeonSyncService &service = NeonSyncService::instance();
    const auto &summary = service.discoverySummary();
    // The spinner row needs a running discovery and no summary; once any summary exists, the panel
    // stays up through later refreshes.
    m_discovering->setVisible(service.isDiscovering() && !summary);
    m_discoveryPanel->setVisible(summary.has_value());
    m_refresh->setEnabled(!service.isDiscovering());
    m_refresh->setText(service.isDiscovering() ? QStringLiteral("Refreshing...") : QStringLiteral("Refresh"));
    if (summary) {
        const QStringList texts = chipTexts(*summary);
        // texts.value(i) returns an empty string past the end, so more chips than texts would show
        // blank rather than crash.
        for (int i = 0; i < m_chips.size(); ++i)
            m_chips[i]->setText(texts.value(i));
        const std::int64_t unsynced = intOf(*summary, "total_unsynced");
        // Zero unsynced records give the success text and green; 12 give "12 records pending cloud
        // sync" in warning colours.
        m_status->setText(unsynced == 0
                              ? QStringLiteral("All local records synchronized with Neon PostgreSQL")
                              : QStringLiteral("%1 records pending cloud sync").arg(unsynced));
        const QColor text = unsynced == 0 ? AppTheme::success() : AppTheme::warningText();
        const QColor back = unsynced == 0 ? AppTheme::successSoft() : AppTheme::warningSoft();
        // The chip style is replaced whole, so the colours, the padding and the bolder 700 weight
        // are all restated here.
        m_status->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 6px 12px;"
                           " font-size: 12px; font-weight: 700; }")
                .arg(text.name(), back.name()));
        m_total->setText(QStringLiteral("Total Local Records: %1").arg(intOf(*summary, "total_records")));
    }

    const SyncProgress &p = service.progress();
    const bool running = p.isRunning();
    m_running->setVisible(running);
    m_buttons->setVisible(!running);
    // Progress is a fraction scaled to the bar's 0–1000 range; int() truncates, so 0.9999 shows as
    // 999.
    m_bar->setValue(int(p.progress * 1000));
    m_runMessage->setText(p.message);
    // The text is refreshed whenever the stage is completed, even while the label is hidden.
    m_success->setVisible(!running && p.stage == SyncStage::completed);
    if (p.stage == SyncStage::completed)
        m_success->setText(completedText(p));
    // A failure shows the specific error when present, otherwise the progress message; any other
    // state passes an empty message.
    m_error->setMessage(!running && p.stage == SyncStage::failed ? p.error.value_or(p.message) : QString());
    // After a failure, the same button is relabelled as a retry and still starts a historical run.
    m_historical->setText(p.stage == SyncStage::failed ? QStringLiteral("Retry Cloud Sync")
                                                       : QStringLiteral("Start Historical Cloud Sync"));

    m_exchangeSpinner->setVisible(m_busy);
    m_exchange->setVisible(!m_busy);
}

// Redraws at once so the spinner replaces the file area before the awaited work begins.
void SyncSettingsCard::setBusy(bool busy)
{
    m_busy = busy;
    redraw();
}

// A failure here is only toasted, and only while the card exists; no error state is kept, so
// redraw shows whatever summary the service still holds.
QCoro::Task<> SyncSettingsCard::discover()
{
    QPointer<SyncSettingsCard> self(this);
    try {
        co_await NeonSyncService::instance().discoverLocalRecords();
    } catch (const std::exception &e) {
        if (self)
            Toast::show(this, QStringLiteral("Discovery failed: ") + errorText(e), Toast::Kind::Error);
    }
}

// Runs discovery again after the cloud run so the chips and pending count reflect what was
// uploaded.
QCoro::Task<> SyncSettingsCard::startRun(bool historical)
{
    QPointer<SyncSettingsCard> self(this);
    co_await NeonSyncService::instance().startCloudSynchronization(historical);
    if (self)
        co_await discover();
}

// A cancelled folder pick returns before busy is set, so nothing changes on screen. The file is
// written as kExportFileName inside the chosen folder, and the success toast stays for 10000 ms.
QCoro::Task<> SyncSettingsCard::exportData()
{
    QPointer<SyncSettingsCard> self(this);
    const std::optional<QString> folder = co_await platform::FileSelectorService::pickFolder();
    if (!self || !folder)
        co_return;
    setBusy(true);
    try {
        const QString path = co_await SyncService::exportData(
            QDir(*folder).filePath(QLatin1String(SyncService::kExportFileName)));
        if (self)
            Toast::show(this, QStringLiteral("Data exported successfully to: ") + path, Toast::Kind::Success,
                        10000);
    } catch (const std::exception &e) {
        if (self)
            Toast::show(this, QStringLiteral("Export failed: ") + errorText(e), Toast::Kind::Error);
    }
    // Stops before setBusy if the card is gone, since that and the signal would touch a deleted
    // object.
    if (!self)
        co_return;
    setBusy(false);
    emit actionFinished();
}

// A cancelled pick leaves the previous path in the field.
QCoro::Task<> SyncSettingsCard::browseImportFile()
{
    QPointer<SyncSettingsCard> self(this);
    const QString label = QStringLiteral("JSON Files");
    const QStringList extensions{QStringLiteral("json")};
    const std::optional<QString> path = co_await platform::FileSelectorService::openFile(label, extensions);
    if (self && path)
        m_importPath->setText(*path);
}

// An empty or blank path only shows a 4000 ms warning. Otherwise the restore waits for the
// confirmation dialog.
void SyncSettingsCard::importData()
{
    const QString path = m_importPath->text().trimmed();
    if (path.isEmpty()) {
        Toast::show(this, QStringLiteral("Please select a file to import"), Toast::Kind::Warning, 4000);
        return;
    }
    QPointer<SyncSettingsCard> self(this);
    MessageBox::Options options;
    options.buttons = {QStringLiteral("Cancel"), QStringLiteral("Proceed with Restore")};
    // The lambda captures the QPointer and the path by value, so it runs with the path as it was
    // when Sync Inward was pressed and does nothing if the card was destroyed.
    options.onChosen = [self, path](const QString &button) {
        // The chosen button is matched by its text, so this string must equal the label in
        // options.buttons.
        if (self && button == QLatin1String("Proceed with Restore"))
            self->runImport(path);
    };
    MessageBox::show(
        this, QStringLiteral("Confirm Database Restore"),
        QStringLiteral("This will import and merge records from the selected backup file into your "
                       "local database.\n\nExisting data will be safely preserved. Do you wish to "
                       "proceed?"),
        options);
}

// The path is taken by value so it lives in the coroutine frame across the await, independent of
// the caller's string.
QCoro::Task<> SyncSettingsCard::runImport(QString path)
{
    QPointer<SyncSettingsCard> self(this);
    setBusy(true);
    try {
        const SyncService::ImportCounts counts = co_await SyncService::importData(path);
        // The result dialog shows how many products, vendors and customers were newly added by the
        // import.
        if (self)
            MessageBox::show(this, QStringLiteral("Sync Complete"),
                             QStringLiteral("Data synced successfully.\n\nNew Products: %1\nNew Vendors: %2\n"
                                            "New Customers: %3")
                                 .arg(counts.products)
                                 .arg(counts.vendors)
                                 .arg(counts.customers));
    } catch (const std::exception &e) {
        if (self)
            Toast::show(this, QStringLiteral("Sync failed: ") + errorText(e), Toast::Kind::Error);
    }
    if (!self)
        co_return;
    // Busy is cleared before discovery starts, so the file area returns at once.
    setBusy(false);
    if (self)
        discover();
    emit actionFinished();
}
