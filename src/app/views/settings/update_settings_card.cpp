/*
 * Builds the settings card that shows and drives application updates, and repaints it from
 * UpdateService's state. The constructor lays out a status badge in the heading, three tiles
 * (installed version, release channel, last check), an offer box for an available release, an
 * error banner with a manifest note, and a footer with the signing note and the check button. User
 * actions go straight to UpdateService through setChannel, checkForUpdates or the update dialog;
 * the labels are not changed by those handlers but by redraw, which runs on every changed
 * notification and reads each value afresh. redraw also runs once at the end of construction, so
 * the card starts filled in.
 */
#include "views/settings/update_settings_card.h"

#include "views/settings/settings_card_parts.h"

#include "components/app_theme.h"
#include "components/labeled_field.h"
#include "components/material_icon.h"
#include "components/update_dialog.h"
#include "views/shared/entry_widgets.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Changing the channel starts a check: only a click or the keyboard does it, never the wheel that
// scrolls the page past it.
class ChannelBox final : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    // Ignoring the event passes it on to the parent, so the page keeps scrolling and the wheel
    // never changes the current channel.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

// Idle and up to date get the success colour, an available or ready release the primary colour,
// and an error the strong error colour; every other status, such as checking, downloading,
// verifying or installing, falls to the warning colour.
QColor badgeColour(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::idle:
    case UpdateStatus::upToDate:
        return AppTheme::success();
    case UpdateStatus::updateAvailable:
    case UpdateStatus::readyToInstall:
        return AppTheme::primary();
    case UpdateStatus::error:
        return AppTheme::errorStrong();
    default:
        return AppTheme::warningText();
    }
}

// A tile with a caption over its content.
QVBoxLayout *tile(QHBoxLayout *into, const QString &icon, const QString &caption, QWidget *parent)
{
    // The object-name selector confines the rule to this frame; a bare QFrame rule would also
    // style the caption labels inside, since QLabel derives from QFrame.
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("updateTile"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#updateTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::surfaceTint().name(), AppTheme::border().name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    auto *head = new QHBoxLayout();
    head->setSpacing(6);
    head->addWidget(material_icon::label(icon, 16, AppTheme::mutedText(), frame));
    head->addWidget(entry_widgets::text(caption, 12, 600, AppTheme::mutedText(), frame), 1);
    column->addLayout(head);
    // A stretch of 1 on every tile makes the three tiles share the row's width equally.
    into->addWidget(frame, 1);
    // The caller adds the tile's content to this column, below the caption row.
    return column;
}

// A fixed English (US) locale keeps the month abbreviation and the AM/PM marker independent of the
// system locale: two-digit day, short month, four-digit year, then 12-hour time with AM or PM.
QString dayTime(const QDateTime &when)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(when, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

} // namespace

QString UpdateSettingsCard::badgeText(UpdateStatus status, UpdateErrorType errorType)
{
    switch (status) {
    case UpdateStatus::idle:
    case UpdateStatus::upToDate:
        return QStringLiteral("Up to Date");
    case UpdateStatus::checking:
        return QStringLiteral("Checking...");
    case UpdateStatus::updateAvailable:
    case UpdateStatus::readyToInstall:
        return QStringLiteral("Update Available");
    case UpdateStatus::downloading:
        return QStringLiteral("Downloading...");
    case UpdateStatus::verifying:
        return QStringLiteral("Verifying SHA-256");
    case UpdateStatus::installing:
        return QStringLiteral("Installing...");
    case UpdateStatus::error:
        // Only the error status is split by error type; invalid metadata and a failed integrity
        // check share one badge text.
        switch (errorType) {
        case UpdateErrorType::networkUnavailable:
            return QStringLiteral("Network Offline");
        case UpdateErrorType::serverUnavailable:
            return QStringLiteral("Server Unavailable");
        case UpdateErrorType::manifestNotFound:
            return QStringLiteral("Manifest Not Found");
        case UpdateErrorType::invalidMetadata:
        case UpdateErrorType::integrityFailed:
            return QStringLiteral("Metadata Untrusted");
        case UpdateErrorType::none:
            return QStringLiteral("Check Failed");
        }
    }
    // Reached only for a status or error type outside the cases above, which leaves the badge
    // blank.
    return {};
}

UpdateSettingsCard::UpdateSettingsCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("updateSettingsCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 22);
    column->setSpacing(14);

    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("updateBadge"));
    // Plain text keeps any badge text from being read as rich text.
    m_badge->setTextFormat(Qt::PlainText);
    settings_card::addHead(column, this, QStringLiteral("system_update"),
                           QStringLiteral("Application Updates & Version Control"),
                           QStringLiteral("Discover, verify, and install verified releases centrally without "
                                          "affecting your local database."),
                           m_badge);

    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    QVBoxLayout *installed =
        tile(tiles, QStringLiteral("verified"), QStringLiteral("Installed Version"), this);
    m_installed = entry_widgets::text({}, 18, 700, AppTheme::text(), this);
    m_installed->setObjectName(QStringLiteral("installedVersion"));
    installed->addWidget(m_installed);
    QVBoxLayout *channel = tile(tiles, QStringLiteral("alt_route"), QStringLiteral("Release Channel"), this);
    m_channel = new ChannelBox(this);
    m_channel->setObjectName(QStringLiteral("releaseChannel"));
    m_channel->setCursor(Qt::PointingHandCursor);
    // Each item carries its channel as an int, so redraw can find the index with findData and the
    // handler below can turn the choice back into an UpdateChannel.
    m_channel->addItem(QStringLiteral("Production (Recommended)"), int(UpdateChannel::production));
    m_channel->addItem(QStringLiteral("Test / Internal Preview"), int(UpdateChannel::test));
    // activated fires only on a user choice, not on the setCurrentIndex call in redraw, so
    // repainting never feeds back into setChannel.
    connect(m_channel, &QComboBox::activated, this, [this](int index) {
        UpdateService::instance().setChannel(UpdateChannel(m_channel->itemData(index).toInt()));
    });
    channel->addWidget(m_channel);
    QVBoxLayout *checked = tile(tiles, QStringLiteral("schedule"), QStringLiteral("Last Checked"), this);
    m_lastChecked = entry_widgets::text({}, 15, 600, AppTheme::text(), this);
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    checked->addWidget(m_lastChecked);
    column->addLayout(tiles);

    m_offer = new QFrame(this);
    m_offer->setObjectName(QStringLiteral("updateOffer"));
    m_offer->setStyleSheet(
        QStringLiteral("QFrame#updateOffer { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::primarySoft().name(), AppTheme::primaryBorder().name()));
    auto *offerRow = new QHBoxLayout(m_offer);
    offerRow->setContentsMargins(16, 12, 16, 12);
    offerRow->setSpacing(14);
    offerRow->addWidget(
        material_icon::label(QStringLiteral("new_releases"), 22, AppTheme::primary(), m_offer), 0,
        Qt::AlignTop);
    auto *offerTexts = new QVBoxLayout();
    offerTexts->setSpacing(4);
    m_offerTitle = entry_widgets::text({}, 14, 700, AppTheme::secondary(), m_offer);
    m_offerTitle->setObjectName(QStringLiteral("offerTitle"));
    offerTexts->addWidget(m_offerTitle);
    m_offerNotes = settings_card::muted({}, m_offer);
    m_offerNotes->setObjectName(QStringLiteral("offerNotes"));
    offerTexts->addWidget(m_offerNotes);
    offerRow->addLayout(offerTexts, 1);
    // The doubled ampersand shows as one "&"; a single one would mark a keyboard mnemonic.
    auto *review = new QPushButton(QStringLiteral("Review && Install"), m_offer);
    review->setObjectName(QStringLiteral("reviewAndInstall"));
    review->setCursor(Qt::PointingHandCursor);
    review->setIcon(material_icon::icon(QStringLiteral("download"), Qt::white, 18));
    connect(review, &QPushButton::clicked, this, [this] { showUpdateDialog(this); });
    offerRow->addWidget(review, 0, Qt::AlignVCenter);
    column->addWidget(m_offer);

    m_error = new ErrorBanner(this);
    m_error->setObjectName(QStringLiteral("updateError"));
    column->addWidget(m_error);
    m_notFoundNote = settings_card::muted({}, this);
    m_notFoundNote->setObjectName(QStringLiteral("manifestNote"));
    column->addWidget(m_notFoundNote);

    auto *footer = new QHBoxLayout();
    footer->setSpacing(12);
    auto *server = new QVBoxLayout();
    server->setSpacing(4);
    auto *serverRow = new QHBoxLayout();
    serverRow->setSpacing(6);
    serverRow->addWidget(material_icon::label(QStringLiteral("lock"), 16, AppTheme::success(), this));
    serverRow->addWidget(
        entry_widgets::text(QStringLiteral("Update Server: Trusted HTTPS Channel (Cryptographic "
                                           "SHA-256 Verified)"),
                            12, 600, AppTheme::text(), this),
        1);
    server->addLayout(serverRow);
    m_signing = settings_card::muted({}, this);
    m_signing->setObjectName(QStringLiteral("signingNote"));
    server->addWidget(m_signing);
    footer->addLayout(server, 1);
    m_check = new QPushButton(this);
    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    m_check->setProperty("secondary", true);
    m_check->setCursor(Qt::PointingHandCursor);
    m_check->setIcon(material_icon::icon(QStringLiteral("refresh"), AppTheme::primary(), 18));
    connect(m_check, &QPushButton::clicked, this, [] { UpdateService::instance().checkForUpdates(true); });
    footer->addWidget(m_check, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    // Every service notification repaints the whole card; no widget is updated piecemeal
    // elsewhere.
    connect(&UpdateService::instance(), &ChangeNotifier::changed, this, &UpdateSettingsCard::redraw);
    redraw();
}

void UpdateSettingsCard::redraw()
{
    const UpdateService &service = UpdateService::instance();
    const UpdateStatus status = service.status();
    const QColor colour = badgeColour(status);
    QColor tint = colour;
    // An alpha of 28 out of 255 gives a faint fill in the badge's own colour; the HexArgb name
    // keeps that alpha in the style sheet, which the default #RRGGBB name would drop.
    tint.setAlpha(28);
    m_badge->setText(badgeText(status, service.errorType()));
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 13px;"
                       " padding: 5px 12px; font-size: 12px; font-weight: 700; }")
            .arg(colour.name(), tint.name(QColor::HexArgb), colour.lighter(160).name()));

    m_installed->setText(QStringLiteral("v") + service.currentVersion().displayVersion());
    // findData returns -1 when the service's channel has no item, which leaves the box blank.
    m_channel->setCurrentIndex(m_channel->findData(int(service.channel())));
    // The channel can't be changed while the service reports itself busy.
    m_channel->setEnabled(!service.isBusy());
    m_lastChecked->setText(service.lastChecked() ? dayTime(*service.lastChecked())
                                                 : QStringLiteral("Not checked yet"));

    const auto &manifest = service.manifest();
    // The offer box needs both an offering status and a manifest, so it never shows without a
    // version and notes to fill it.
    const bool offered =
        (status == UpdateStatus::updateAvailable || status == UpdateStatus::readyToInstall) &&
        manifest.has_value();
    m_offer->setVisible(offered);
    if (offered) {
        m_offerTitle->setText(QStringLiteral("Version ") + manifest->version.displayVersion() +
                              QStringLiteral(" is available!"));
        // At most two lines of the notes.
        const QStringList lines = manifest->release_notes.split(QLatin1Char('\n'));
        QString notes = lines.mid(0, 2).join(QLatin1Char('\n'));
        if (lines.size() > 2)
            notes += QStringLiteral("…");
        m_offerNotes->setText(notes);
    }

    // The banner gets a message only when the status is error and the service supplies a text; in
    // every other case it is given an empty string.
    const bool failed = status == UpdateStatus::error && service.errorMessage().has_value();
    m_error->setMessage(failed ? *service.errorMessage() : QString());
    // The publishing note appears only for a failure whose type is a missing manifest, and names
    // the current channel.
    const bool notFound = failed && service.errorType() == UpdateErrorType::manifestNotFound;
    m_notFoundNote->setVisible(notFound);
    if (notFound)
        m_notFoundNote->setText(
            QStringLiteral("Note: The release manifest for the \"") +
            update_channel::textValue(service.channel()) +
            QStringLiteral("\" channel has not been published to this endpoint yet. Once a release "
                           "is published or configured via UPDATE_MANIFEST_URL in .env, updates "
                           "will be discovered automatically."));

    // Without a required signature the note switches to warning colour and heavier weight.
    if (service.requiresSignature()) {
        m_signing->setText(QStringLiteral("Release manifests must carry the publisher's Ed25519 signature."));
        m_signing->setStyleSheet(
            QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::mutedText().name()));
    } else {
        m_signing->setText(
            QStringLiteral("Updates are not signed: no UPDATE_PUBLIC_KEY is configured in .env, so a "
                           "release is checked only against the digest its manifest names."));
        m_signing->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;")
                                     .arg(AppTheme::warningText().name()));
    }

    // The button is off both during a check and during any other busy state of the service.
    const bool checking = status == UpdateStatus::checking;
    m_check->setText(checking ? QStringLiteral("Checking...") : QStringLiteral("Check for Updates Now"));
    m_check->setEnabled(!checking && !service.isBusy());
}
