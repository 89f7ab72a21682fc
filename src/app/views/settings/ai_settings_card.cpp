/*
 * Builds the AI settings card: a choice between offline and hybrid mode, a hybrid-only section
 * with provider tiles, endpoint and model fields, popular-model chips and an API key area, two
 * alert switches, a query counter, and Test and Save buttons. Stored values live in the
 * AiSettingsService singleton. The card keeps only draft state (m_mode, m_provider, m_replacing,
 * m_testing), and redraw() re-derives every visible widget from that draft plus the service; it
 * runs after each service change. The async methods are QCoro coroutines that check a QPointer to
 * this after each co_await. Until load() finishes, the fields show defaults rather than stored
 * settings.
 */
#include "views/settings/ai_settings_card.h"

#include "views/settings/settings_card_parts.h"

#include "components/app_theme.h"
#include "components/input_field.h"
#include "components/labeled_field.h"
#include "components/material_icon.h"
#include "components/message_box.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/cloud_ai_provider_service.h"
#include "services/ai/models/ai_endpoint.h"
#include "views/shared/entry_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Kind = Toast::Kind;

// The custom compatible provider gets a shorter label on its tile; every other provider uses its
// display name.
QString tileName(AiProviderType provider)
{
    return provider == AiProviderType::customOpenAiCompatible ? QStringLiteral("Compatible")
                                                              : ai_provider::displayName(provider);
}

// These are the suggested model ids that rebuildChips turns into chips; the final empty return is
// used only for a value that no case matches.
QStringList popularModels(AiProviderType provider)
{
    switch (provider) {
    case AiProviderType::gemini:
        return {QStringLiteral("gemini-3.5-flash"), QStringLiteral("gemini-3.8-flash"),
                QStringLiteral("gemini-2.5-flash"), QStringLiteral("gemini-2.5-pro")};
    case AiProviderType::openAi:
        return {QStringLiteral("gpt-4o-mini"), QStringLiteral("gpt-4o"), QStringLiteral("o1-mini"),
                QStringLiteral("gpt-3.5-turbo")};
    case AiProviderType::anthropic:
        return {QStringLiteral("claude-3-5-haiku-20241022"), QStringLiteral("claude-3-5-sonnet-20241022"),
                QStringLiteral("claude-3-opus-20240229")};
    case AiProviderType::customOpenAiCompatible:
        return {QStringLiteral("llama-3.3-70b-versatile"), QStringLiteral("deepseek-chat"),
                QStringLiteral("deepseek-coder"), QStringLiteral("mixtral-8x7b-32768")};
    }
    return {};
}

// Green for verified, amber or violet while waiting, red for failures.
QColor badgeColour(AiMode mode, AiConnectionState state)
{
    // Offline mode ignores the connection state entirely and always uses the primary colour.
    if (mode == AiMode::offlineOnly)
        return AppTheme::primary();
    switch (state) {
    case AiConnectionState::connectedVerified:
        return AppTheme::success();
    case AiConnectionState::savedNotTested:
        return AppTheme::warningText();
    case AiConnectionState::connecting:
    case AiConnectionState::notConfigured:
        return AppTheme::primary();
    // All remaining states, which are the auth, model, rate-limit, network, timeout and provider
    // failures, share the error colour.
    default:
        return AppTheme::errorStrong();
    }
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    return entry_widgets::text(text, 14, 700, AppTheme::text(), parent);
}

// A checked tile gets the soft primary background and a 2px primary border; redraw() checks only
// the tile of m_provider, so this border is how the selected provider shows.
QString tileStyle()
{
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
               " padding: 12px 14px; font-weight: 600; text-align: left; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:checked { background: %5; color: %6; border: 2px solid %6; }")
        .arg(AppTheme::surface().name(), AppTheme::text().name(), AppTheme::border().name(),
             AppTheme::hover().name(), AppTheme::primarySoft().name(), AppTheme::primary().name());
}

// A checked chip uses the same soft primary treatment as the tiles; it is checked when its name
// equals the trimmed model field.
QString chipStyle()
{
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
               " padding: 4px 12px; font-weight: 500; font-size: 12px; }"
               "QPushButton:hover { background: %4; }"
               "QPushButton:checked { background: %5; color: %6; border-color: %7; }")
        .arg(AppTheme::surfaceTint().name(), AppTheme::mutedText().name(), AppTheme::border().name(),
             AppTheme::hover().name(), AppTheme::primarySoft().name(), AppTheme::primary().name(),
             AppTheme::primaryBorder().name());
}

// A radio choice on a bordered tile with its description under the title.
QRadioButton *modeOption(const QString &title, const QString &description, QWidget *parent, QVBoxLayout *into)
{
    // The object-name selector limits the border and background to this frame, so the radio and
    // label inside do not pick them up.
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("modeTile"));
    tile->setStyleSheet(
        QStringLiteral("QFrame#modeTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::surfaceTint().name(), AppTheme::border().name()));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(2);
    auto *radio = new QRadioButton(title, tile);
    radio->setCursor(Qt::PointingHandCursor);
    radio->setStyleSheet(QStringLiteral("QRadioButton { font-weight: 600; font-size: 13px; color: %1; }")
                             .arg(AppTheme::text().name()));
    layout->addWidget(radio, 0, Qt::AlignLeft);
    QLabel *text = settings_card::muted(description, tile);
    // The left margin indents the description to sit under the radio's text rather than its
    // indicator.
    text->setContentsMargins(24, 0, 0, 0);
    layout->addWidget(text);
    into->addWidget(tile);
    return radio;
}

// The row layout gets its parent only when added to into. The title doubles as the accessible name
// because the checkbox itself has no text.
QCheckBox *switchRow(const QString &title, const QString &description, QWidget *parent, QVBoxLayout *into)
{
    auto *row = new QHBoxLayout();
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(entry_widgets::text(title, 13, 600, AppTheme::text(), parent));
    texts->addWidget(settings_card::muted(description, parent));
    row->addLayout(texts, 1);
    auto *box = new QCheckBox(parent);
    box->setCursor(Qt::PointingHandCursor);
    box->setAccessibleName(title);
    row->addWidget(box, 0, Qt::AlignVCenter);
    into->addLayout(row);
    return box;
}

// A fixed English (US) locale keeps the month abbreviation and the AM/PM marker in English
// whatever the system locale is.
QString dayTime(const QDateTime &when)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(when, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

} // namespace

// Offline mode overrides any stored state. Otherwise each connection state maps to one label, and
// an empty string is returned only for a value outside the switch.
QString AiSettingsCard::badgeText(AiMode mode, AiConnectionState state)
{
    if (mode == AiMode::offlineOnly)
        return QStringLiteral("Deterministic Offline Mode");
    switch (state) {
    case AiConnectionState::notConfigured:
        return QStringLiteral("Not Configured");
    case AiConnectionState::savedNotTested:
        return QStringLiteral("Saved (Not Tested)");
    case AiConnectionState::connecting:
        return QStringLiteral("Verifying Connection...");
    case AiConnectionState::connectedVerified:
        return QStringLiteral("Connected & Verified");
    case AiConnectionState::authFailed:
        return QStringLiteral("Authentication Failed");
    case AiConnectionState::modelUnavailable:
        return QStringLiteral("Model Unavailable");
    case AiConnectionState::rateLimited:
        return QStringLiteral("Rate Limit / Quota Exceeded");
    case AiConnectionState::networkUnavailable:
        return QStringLiteral("Network Unavailable");
    case AiConnectionState::timeout:
        return QStringLiteral("Connection Timed Out");
    case AiConnectionState::providerError:
        return QStringLiteral("Provider Error");
    }
    return {};
}

AiSettingsCard::AiSettingsCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("aiSettingsCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 22);
    column->setSpacing(14);

    // The badge is created before addHead so it can be placed in the card header; PlainText shows
    // its text literally.
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("aiBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    settings_card::addHead(column, this, QStringLiteral("psychology"),
                           QStringLiteral("AI Intelligence & Privacy Configuration"),
                           QStringLiteral("Hybrid edge-first architecture: calculations run locally on your "
                                          "desktop SQLite database"),
                           m_badge);

    m_verified = entry_widgets::text({}, 12, 600, AppTheme::success(), this);
    m_verified->setObjectName(QStringLiteral("aiVerified"));
    column->addWidget(m_verified);
    m_error = new ErrorBanner(this);
    column->addWidget(m_error);

    column->addWidget(sectionTitle(QStringLiteral("Operating Mode"), this));
    auto *modes = new QVBoxLayout();
    modes->setSpacing(8);
    m_offline =
        modeOption(QStringLiteral("Offline Only (Recommended)"),
                   QStringLiteral("100% private, instant responses, uses SQLite metrics & FIFO inventory "
                                  "logic directly."),
                   this, modes);
    m_hybrid =
        modeOption(QStringLiteral("Hybrid Cloud AI (Multi-Provider)"),
                   QStringLiteral("Connects to Google Gemini, OpenAI, Claude, or custom OpenAI-compatible "
                                  "models for natural explanations."),
                   this, modes);
    // The button group makes the two radios exclusive. clicked is used rather than toggled, so
    // only user clicks reach selectMode; the setChecked calls in redraw() never trigger it.
    auto *group = new QButtonGroup(this);
    group->addButton(m_offline);
    group->addButton(m_hybrid);
    connect(m_offline, &QRadioButton::clicked, this, [this] { selectMode(AiMode::offlineOnly); });
    connect(m_hybrid, &QRadioButton::clicked, this, [this] { selectMode(AiMode::hybridCloud); });
    column->addLayout(modes);

    // This section must exist before the first redraw(), which reads the tiles, fields, chips and
    // key area it creates.
    m_hybridSection = buildHybridSection();
    column->addWidget(m_hybridSection);

    column->addWidget(sectionTitle(QStringLiteral("Automated Business Alerts"), this));
    auto *alerts = new QVBoxLayout();
    alerts->setSpacing(10);
    m_inventoryAlerts = switchRow(
        QStringLiteral("Inventory Shortage Warnings"),
        QStringLiteral("Highlight stock items that will deplete within supplier lead times"), this, alerts);
    m_paymentReminders = switchRow(
        QStringLiteral("Overdue Payment Warnings"),
        QStringLiteral("Flag unpaid customer receivables and supplier purchase obligations"), this, alerts);
    // Both switches start checked only until load() applies the stored values.
    m_inventoryAlerts->setChecked(true);
    m_paymentReminders->setChecked(true);
    column->addLayout(alerts);

    auto *privacy = new QFrame(this);
    privacy->setObjectName(QStringLiteral("privacyNote"));
    privacy->setStyleSheet(
        QStringLiteral("QFrame#privacyNote { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::primarySoft().name(), AppTheme::primaryBorder().name()));
    auto *privacyLayout = new QVBoxLayout(privacy);
    privacyLayout->setContentsMargins(16, 12, 16, 12);
    privacyLayout->setSpacing(4);
    auto *privacyHead = new QHBoxLayout();
    privacyHead->addWidget(material_icon::label(QStringLiteral("shield"), 18, AppTheme::primary(), privacy));
    privacyHead->addWidget(entry_widgets::text(QStringLiteral("Privacy & Subscription Safeguards"), 13, 700,
                                               AppTheme::secondary(), privacy),
                           1);
    privacyLayout->addLayout(privacyHead);
    privacyLayout->addWidget(settings_card::muted(
        QStringLiteral("All raw sales figures, invoices, customers, and ledger entries "
                       "reside exclusively in your local SQLite file. Cloud queries only "
                       "send summarized statistical queries when you explicitly ask."),
        privacy));
    m_queryCount = entry_widgets::text({}, 12, 600, AppTheme::text(), privacy);
    m_queryCount->setObjectName(QStringLiteral("aiQueryCount"));
    privacyLayout->addWidget(m_queryCount);
    column->addWidget(privacy);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_test = new QPushButton(QStringLiteral("Test Connection"), this);
    m_test->setObjectName(QStringLiteral("testConnection"));
    m_test->setProperty("secondary", true);
    m_test->setCursor(Qt::PointingHandCursor);
    m_test->setIcon(material_icon::icon(QStringLiteral("wifi_tethering"), AppTheme::primary(), 18));
    connect(m_test, &QPushButton::clicked, this, [this] { testConnection(); });
    buttons->addWidget(m_test);
    m_save = new QPushButton(QStringLiteral("Save AI Preferences"), this);
    m_save->setObjectName(QStringLiteral("saveAiPreferences"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setIcon(material_icon::icon(QStringLiteral("save"), Qt::white, 18));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // The connection is made before load() starts, so the changes that load and the later
    // coroutines cause in the service all re-run redraw().
    connect(&AiSettingsService::instance(), &ChangeNotifier::changed, this, &AiSettingsCard::redraw);
    // The first pass shows defaults: chips for the initial provider and the mode drawn from member
    // defaults.
    rebuildChips();
    redraw();
    // load() is started without being awaited, so the constructor returns before the stored
    // settings arrive.
    load();
}

QWidget *AiSettingsCard::buildHybridSection()
{
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("hybridSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(12);

    column->addWidget(sectionTitle(QStringLiteral("Select AI Cloud Provider"), section));
    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(10);
    // The tiles are checkable but not auto-exclusive; only redraw() enforces a single checked
    // tile. Each tile is stored at ai_provider::indexOf(provider), so m_tiles needs one slot per
    // provider.
    for (AiProviderType provider : kAllAiProviders) {
        auto *tile = new QPushButton(tileName(provider), section);
        tile->setObjectName(QStringLiteral("providerTile_") + ai_provider::configKey(provider));
        tile->setCheckable(true);
        tile->setAutoExclusive(false);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(48);
        tile->setStyleSheet(tileStyle());
        // A click first toggles the tile's own checked state, so clicking the selected tile
        // unchecks it; selectProvider's redraw() then re-checks only the chosen tile.
        connect(tile, &QPushButton::clicked, this, [this, provider] { selectProvider(provider); });
        m_tiles[ai_provider::indexOf(provider)] = tile;
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);

    m_configTitle = sectionTitle({}, section);
    m_configTitle->setObjectName(QStringLiteral("aiConfigTitle"));
    column->addWidget(m_configTitle);
    auto *fields = new QHBoxLayout();
    fields->setSpacing(14);
    m_endpoint = new QLineEdit(section);
    m_endpoint->setObjectName(QStringLiteral("aiEndpoint"));
    m_model = new QLineEdit(section);
    m_model->setObjectName(QStringLiteral("aiModel"));
    // Model text edits re-check the chips so only the one equal to the trimmed text stays checked.
    // m_chipHolder is assigned further down, before any text can be set.
    connect(m_model, &QLineEdit::textChanged, this, [this] {
        for (auto *chip : m_chipHolder->findChildren<QPushButton *>())
            chip->setChecked(chip->text() == m_model->text().trimmed());
    });
    fields->addWidget(new InputField(QStringLiteral("API Endpoint / Base URL"), m_endpoint, {}, section), 3);
    fields->addWidget(new InputField(QStringLiteral("Model Identifier"), m_model, {}, section), 2);
    column->addLayout(fields);

    m_chipHolder = new QWidget(section);
    m_chips = new QHBoxLayout(m_chipHolder);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);
    column->addWidget(m_chipHolder);

    column->addWidget(buildKeyArea());
    return section;
}

QWidget *AiSettingsCard::buildKeyArea()
{
    // Page 0 is key entry and page 1 is the saved-key summary; redraw() selects by index, so the
    // order of the addWidget calls matters.
    m_keyArea = new QStackedWidget(this);
    m_keyArea->setObjectName(QStringLiteral("keyArea"));

    auto *entry = new QWidget(m_keyArea);
    auto *entryRow = new QHBoxLayout(entry);
    entryRow->setContentsMargins(0, 0, 0, 0);
    m_key = new LabeledField({}, {}, QStringLiteral("key"), LabeledField::Kind::PasswordWithToggle, entry);
    m_key->setObjectName(QStringLiteral("aiKey"));
    entryRow->addWidget(m_key, 1);
    m_cancelReplace = new QPushButton(QStringLiteral("Cancel"), entry);
    m_cancelReplace->setObjectName(QStringLiteral("cancelReplaceKey"));
    m_cancelReplace->setProperty("secondary", true);
    m_cancelReplace->setCursor(Qt::PointingHandCursor);
    // Cancel drops any typed key and leaves replace mode, so redraw() goes back to the saved-key
    // page when a key is stored.
    connect(m_cancelReplace, &QPushButton::clicked, this, [this] {
        m_key->edit()->clear();
        m_replacing = false;
        redraw();
    });
    entryRow->addWidget(m_cancelReplace, 0, Qt::AlignBottom);
    m_keyArea->addWidget(entry);

    auto *saved = new QFrame(m_keyArea);
    saved->setObjectName(QStringLiteral("savedKey"));
    saved->setStyleSheet(
        QStringLiteral("QFrame#savedKey { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::successSoft().name(), AppTheme::border().name()));
    auto *savedRow = new QHBoxLayout(saved);
    savedRow->setContentsMargins(14, 10, 14, 10);
    savedRow->setSpacing(12);
    savedRow->addWidget(
        material_icon::label(QStringLiteral("verified_user"), 22, AppTheme::success(), saved));
    auto *savedTexts = new QVBoxLayout();
    savedTexts->setSpacing(2);
    m_savedKey = entry_widgets::text({}, 13, 700, AppTheme::text(), saved);
    m_savedKey->setObjectName(QStringLiteral("savedKeyText"));
    savedTexts->addWidget(m_savedKey);
    savedTexts->addWidget(
        settings_card::muted(QStringLiteral("Stored securely in local OS Credential Manager (Never saved in "
                                            "plaintext or SQLite)"),
                             saved));
    savedRow->addLayout(savedTexts, 1);
    auto *replace = new QPushButton(QStringLiteral("Replace Key"), saved);
    replace->setObjectName(QStringLiteral("replaceKey"));
    replace->setProperty("secondary", true);
    replace->setCursor(Qt::PointingHandCursor);
    // Replace only flips the draft flag to show the entry page; the stored key is unchanged until
    // save() sends a new one.
    connect(replace, &QPushButton::clicked, this, [this] {
        m_replacing = true;
        redraw();
    });
    savedRow->addWidget(replace);
    auto *remove = new QPushButton(QStringLiteral("Remove Key"), saved);
    remove->setObjectName(QStringLiteral("removeKey"));
    remove->setProperty("secondary", true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::errorStrong().name()));
    // Removal goes through a confirmation dialog first rather than removing the key directly.
    connect(remove, &QPushButton::clicked, this, &AiSettingsCard::askToRemoveKey);
    savedRow->addWidget(remove);
    m_keyArea->addWidget(saved);
    return m_keyArea;
}

// If the card is destroyed while init() is pending, the QPointer turns null and every widget
// access after the await is skipped.
QCoro::Task<> AiSettingsCard::load()
{
    QPointer<AiSettingsCard> self(this);
    co_await AiSettingsService::instance().init();
    if (!self)
        co_return;
    const AiSettingsService &settings = AiSettingsService::instance();
    m_mode = settings.mode();
    m_provider = settings.currentProvider();
    m_inventoryAlerts->setChecked(settings.enableInventoryAlerts());
    m_paymentReminders->setChecked(settings.enablePaymentReminders());
    // fillFromService reads the values for m_provider, so it has to run after m_provider is set
    // from the service.
    fillFromService();
    m_loaded = true;
    redraw();
    emit actionFinished();
}

// Overwrites the endpoint and model fields with the stored values for the current provider,
// discarding unsaved edits, then rebuilds the chips for that provider.
void AiSettingsCard::fillFromService()
{
    const AiSettingsService &settings = AiSettingsService::instance();
    m_endpoint->setText(settings.apiEndpoint(m_provider));
    m_model->setText(settings.modelName(m_provider));
    rebuildChips();
}

void AiSettingsCard::rebuildChips()
{
    // Repeated takeAt(0) empties the layout of the old label, chips and stretch; a stretch item
    // has no widget, so item->widget() is null there and its delete does nothing.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *label =
        entry_widgets::text(QStringLiteral("Popular Models:"), 12, 600, AppTheme::mutedText(), m_chipHolder);
    m_chips->addWidget(label);
    for (const QString &name : popularModels(m_provider)) {
        auto *chip = new QPushButton(name, m_chipHolder);
        chip->setObjectName(QStringLiteral("modelChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle());
        // A new chip starts checked when it already matches the model field, because no
        // textChanged signal fires for chips created after the text was set.
        chip->setChecked(name == m_model->text().trimmed());
        // Clicking a chip only writes its name into the model field; the textChanged handler then
        // updates every chip's checked state.
        connect(chip, &QPushButton::clicked, this, [this, name] { m_model->setText(name); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

// Changing the mode only updates the draft; nothing is stored until save().
void AiSettingsCard::selectMode(AiMode mode)
{
    m_mode = mode;
    redraw();
}

void AiSettingsCard::redraw()
{
    const AiSettingsService &settings = AiSettingsService::instance();
    const bool hybrid = m_mode == AiMode::hybridCloud;
    // The badge follows the mode chosen on the card, saved or not, so a test shows its outcome at once.
    const AiConnectionState state = settings.storedState(m_provider);
    const QColor colour = badgeColour(m_mode, state);
    m_badge->setText(badgeText(m_mode, state));
    QColor tint = colour;
    // An alpha of 28 out of 255 gives the badge background a faint tint of the badge colour;
    // HexArgb keeps that alpha in the colour name.
    tint.setAlpha(28);
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 13px;"
                       " padding: 5px 12px; font-size: 12px; font-weight: 700; }")
            .arg(colour.name(), tint.name(QColor::HexArgb), colour.lighter(160).name()));

    const auto verifiedAt = settings.lastVerifiedAt();
    // The verified line needs hybrid mode, a verified state for this provider and a recorded
    // verification time. The model shown falls back to the service's model name when no verified
    // model was kept.
    const bool verified = hybrid && state == AiConnectionState::connectedVerified && verifiedAt;
    m_verified->setVisible(verified);
    if (verified)
        m_verified->setText(QStringLiteral("Verified with ") +
                            settings.verifiedModel().value_or(settings.modelName()) + QStringLiteral(" on ") +
                            dayTime(*verifiedAt));
    const auto error = settings.lastErrorMessage();
    // A stored error message is shown only in hybrid mode; in offline mode the banner gets an
    // empty message.
    m_error->setMessage(hybrid && error ? *error : QString());

    // These setChecked calls do not emit clicked, so they never loop back into selectMode.
    m_offline->setChecked(!hybrid);
    m_hybrid->setChecked(hybrid);
    m_hybridSection->setVisible(hybrid);

    for (AiProviderType provider : kAllAiProviders)
        m_tiles[ai_provider::indexOf(provider)]->setChecked(provider == m_provider);
    const QString name = ai_provider::displayName(m_provider);
    m_configTitle->setText(name + QStringLiteral(" Configuration"));
    m_endpoint->setPlaceholderText(ai_provider::defaultEndpoint(m_provider));
    m_model->setPlaceholderText(ai_provider::defaultModel(m_provider));

    // The entry page shows when no key is saved for this provider or the user chose Replace;
    // otherwise the saved summary shows.
    const bool showEntry = !settings.hasSavedKey(m_provider) || m_replacing;
    m_keyArea->setCurrentIndex(showEntry ? 0 : 1);
    // The height is fixed to the current page's size hint so the stack does not keep the height of
    // its taller page.
    m_keyArea->setFixedHeight(m_keyArea->currentWidget()->sizeHint().height());
    // This finds LabeledField's child QLabel by the object name "label" and rewrites it with the
    // provider's name.
    m_key->findChild<QLabel *>(QStringLiteral("label"))
        ->setText(QStringLiteral("API Secret Key (") + name + QLatin1Char(')'));
    m_key->edit()->setPlaceholderText(QStringLiteral("Enter your personal ") + name +
                                      QStringLiteral(" API key"));
    m_cancelReplace->setVisible(m_replacing);
    // The mask is always 16 characters, whatever the length of the stored key.
    m_savedKey->setText(name + QStringLiteral(" API Key: ") + QString(16, QChar(0x2022)));

    m_queryCount->setText(QStringLiteral("Total Local AI Insights Queried: ") +
                          QString::number(settings.monthlyAiQueryCount()));
    m_test->setVisible(hybrid);
    // The button is disabled and relabelled while m_testing is set, which also keeps the user from
    // starting a second test.
    m_test->setEnabled(!m_testing);
    m_test->setText(m_testing ? QStringLiteral("Testing Connection...") : QStringLiteral("Test Connection"));
}

// The last text and kind are kept in members before the toast is shown, with 4000 passed as its
// duration argument.
void AiSettingsCard::showMessage(const QString &text, Toast::Kind kind)
{
    m_lastMessage = text;
    m_lastKind = kind;
    Toast::show(this, text, kind, 4000);
}

// All field values and the provider are read before any await, so edits made while saving do not
// change what is sent.
QCoro::Task<> AiSettingsCard::save()
{
    QPointer<AiSettingsCard> self(this);
    const QString endpoint = m_endpoint->text().trimmed();
    const QString model = m_model->text().trimmed();
    const QString key = m_key->edit()->text().trimmed();
    const AiProviderType provider = m_provider;
    AiSettingsService &settings = AiSettingsService::instance();
    // Validation runs only in hybrid mode; in offline mode whatever the fields hold is saved as
    // is.
    if (m_mode == AiMode::hybridCloud) {
        QString problem;
        Kind kind = Kind::Error;
        // The checks run in order (endpoint, then model, then key), and only the first problem is
        // reported; an empty endpoint gets the provider's default endpoint quoted as an example.
        if (endpoint.isEmpty() || !ai_endpoint::isAcceptable(endpoint)) {
            problem =
                QStringLiteral(
                    "Endpoint must be a valid HTTPS URL (or http://localhost for local models), e.g. ") +
                ai_provider::defaultEndpoint(provider);
        } else if (model.isEmpty()) {
            problem = QStringLiteral("Model identifier cannot be empty (e.g. ") +
                      ai_provider::defaultModel(provider) + QLatin1Char(')');
        } else if (!settings.hasSavedKey(provider) && key.isEmpty() &&
                   provider != AiProviderType::customOpenAiCompatible) {
            problem = QStringLiteral("Please enter your ") + ai_provider::displayName(provider) +
                      QStringLiteral(" API Key before saving.");
            // A missing key is reported as a warning, while a bad endpoint or an empty model is
            // reported as an error.
            kind = Kind::Warning;
        }
        if (!problem.isEmpty()) {
            showMessage(problem, kind);
            emit actionFinished();
            co_return;
        }
    }
    AiSettingsService::SaveRequest request;
    request.apiEndpoint = endpoint;
    // An empty key field leaves apiKey unset instead of sending an empty string.
    if (!key.isEmpty())
        request.apiKey = key;
    request.enableInventoryAlerts = m_inventoryAlerts->isChecked();
    request.enablePaymentReminders = m_paymentReminders->isChecked();
    request.mode = m_mode;
    request.modelName = model;
    request.provider = provider;
    co_await settings.saveSettings(request);
    if (!self)
        co_return;
    // The typed key is cleared only when one was sent, which also ends replace mode so the
    // saved-key page comes back.
    if (!key.isEmpty()) {
        m_key->edit()->clear();
        m_replacing = false;
    }
    redraw();
    if (m_mode == AiMode::hybridCloud)
        showMessage(ai_provider::displayName(provider) +
                        QStringLiteral(" preferences saved securely. Click \"Test Connection\" to verify."),
                    Kind::Success);
    else
        showMessage(QStringLiteral("Deterministic Offline Mode saved successfully."), Kind::Success);
    emit actionFinished();
}

// m_testing blocks a second test while one runs; it is set during the stored-key lookup and again
// during the network call.
QCoro::Task<> AiSettingsCard::testConnection()
{
    if (m_testing)
        co_return;
    QPointer<AiSettingsCard> self(this);
    const AiProviderType provider = m_provider;
    const QString name = ai_provider::displayName(provider);
    AiSettingsService &settings = AiSettingsService::instance();
    QString key = m_key->edit()->text().trimmed();
    const QString endpointText = m_endpoint->text().trimmed();
    // Unlike save(), which rejects empty fields, a test fills an empty endpoint or model with the
    // provider's default.
    const QString endpoint = endpointText.isEmpty() ? ai_provider::defaultEndpoint(provider) : endpointText;
    const QString modelText = m_model->text().trimmed();
    const QString model = modelText.isEmpty() ? ai_provider::defaultModel(provider) : modelText;
    m_testing = true;
    // A key typed in the field takes precedence; the stored key is fetched only when the field is
    // empty.
    if (key.isEmpty())
        key = co_await settings.getApiKey(provider);
    if (!self)
        co_return;
    // The flag is cleared here so the early-return warnings below leave the Test button usable.
    m_testing = false;
    if (key.isEmpty() && provider != AiProviderType::customOpenAiCompatible) {
        showMessage(QStringLiteral("Please enter or save an API Key for ") + name +
                        QStringLiteral(" before testing."),
                    Kind::Warning);
        emit actionFinished();
        co_return;
    }
    // The key goes only where a saved endpoint could go.
    if (!ai_endpoint::isAcceptable(endpoint)) {
        showMessage(QStringLiteral(
                        "Endpoint must be a valid HTTPS URL (or http://localhost for local models), e.g. ") +
                        ai_provider::defaultEndpoint(provider),
                    Kind::Error);
        emit actionFinished();
        co_return;
    }
    // setConnecting moves the stored state to connecting, and the following redraw() shows
    // "Verifying Connection..." and disables the button.
    m_testing = true;
    settings.setConnecting(provider);
    redraw();
    try {
        const AiConnectionResult result =
            co_await CloudAiProviderService::instance().testConnection(endpoint, key, model, provider);
        const bool ok = result.state == AiConnectionState::connectedVerified;
        // The service gets the result even if the card was destroyed meanwhile; only the toast
        // depends on self. A message is stored only for a state other than verified.
        AiSettingsService::instance().setConnectionState(
            provider, result.state, ok ? std::nullopt : std::optional<QString>(result.message),
            result.verifiedModel);
        if (self)
            showMessage(result.message, ok ? Kind::Success : Kind::Error);
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        AiSettingsService::instance().setConnectionState(provider, AiConnectionState::providerError, error);
        if (self)
            showMessage(QStringLiteral("Test connection failed: ") + error, Kind::Error);
    }
    // The final reset of m_testing, the redraw and the signal run only if the card still exists.
    if (!self)
        co_return;
    m_testing = false;
    redraw();
    emit actionFinished();
}

// The draft provider switches and any typed key is cleared first, and redraw() runs before the
// await, so the tiles change at once. After switchProvider completes, the fields are refilled with
// the new provider's stored values.
QCoro::Task<> AiSettingsCard::selectProvider(AiProviderType provider)
{
    QPointer<AiSettingsCard> self(this);
    m_provider = provider;
    m_replacing = false;
    m_key->edit()->clear();
    redraw();
    co_await AiSettingsService::instance().switchProvider(provider);
    if (!self)
        co_return;
    fillFromService();
    redraw();
    emit actionFinished();
}

// The callback captures a QPointer rather than this, so a choice made after the card is gone does
// nothing; only the "Remove Key" button leads to removal.
void AiSettingsCard::askToRemoveKey()
{
    const QString name = ai_provider::displayName(m_provider);
    QPointer<AiSettingsCard> self(this);
    MessageBox::Options options;
    options.buttons = {QStringLiteral("Cancel"), QStringLiteral("Remove Key")};
    options.dangerous = true;
    options.onChosen = [self](const QString &button) {
        if (self && button == QLatin1String("Remove Key"))
            self->removeKey();
    };
    MessageBox::show(
        this, QStringLiteral("Remove ") + name + QStringLiteral(" API Key?"),
        QStringLiteral("Are you sure you want to remove your saved ") + name +
            QStringLiteral(" API key from secure storage? Cloud AI features for this provider will be "
                           "disabled until a new key is added."),
        options);
}

// The provider is captured before the await, so the message names the provider whose key was
// removed even if the selection changes meanwhile.
QCoro::Task<> AiSettingsCard::removeKey()
{
    QPointer<AiSettingsCard> self(this);
    const AiProviderType provider = m_provider;
    co_await AiSettingsService::instance().removeApiKey(provider);
    if (!self)
        co_return;
    // After removal the key field is cleared and replace mode ends; redraw() then shows the entry
    // page, since no key is saved any more.
    m_key->edit()->clear();
    m_replacing = false;
    redraw();
    showMessage(ai_provider::displayName(provider) + QStringLiteral(" API Key removed from secure storage."),
                Kind::Warning);
    emit actionFinished();
}
