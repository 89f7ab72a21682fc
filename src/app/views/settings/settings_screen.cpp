/*
 * Builds the settings page: a header that carries the navigation callback, then one scrolling
 * column with the heading and five cards. The language and profile cards come from local builders
 * and keep no reference once added. The sync, AI and update cards are kept in members so the
 * accessors can return them. Vertical order is the order of the addWidget calls, and a final
 * stretch keeps the cards packed at the top.
 */
#include "views/settings/settings_screen.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/input_field.h"
#include "components/material_icon.h"
#include "views/settings/ai_settings_card.h"
#include "views/settings/settings_card_parts.h"
#include "views/settings/sync_settings_card.h"
#include "views/settings/update_settings_card.h"
#include "views/shared/entry_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// English is shown as the one chosen option; the chip and the checked radio icon are fixed, and
// nothing here reacts to a click.
QFrame *languageCard(QWidget *parent)
{
    QFrame *card = entry_widgets::card(parent);
    card->setObjectName(QStringLiteral("languageCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    QLabel *chip =
        entry_widgets::text(QStringLiteral("English (Active)"), 12, 700, AppTheme::success(), card);
    // Appending keeps the colour and font the text helper set and adds the pill background on top.
    chip->setStyleSheet(chip->styleSheet() +
                        QStringLiteral("background: %1; border-radius: 12px; padding: 5px 12px;")
                            .arg(AppTheme::successSoft().name()));
    settings_card::addHead(column, card, QStringLiteral("translate"), QStringLiteral("Language & Region"),
                           QStringLiteral("Choose primary application language with instant runtime update"),
                           chip);

    auto *option = new QFrame(card);
    option->setObjectName(QStringLiteral("languageOption"));
    // The selector names this frame, so the border stays on it; QLabel derives from QFrame, and a
    // bare QFrame rule would also draw the border around each label inside.
    option->setStyleSheet(
        QStringLiteral("QFrame#languageOption { background: %1; border: 2px solid %2; border-radius: 12px; }")
            .arg(AppTheme::primarySoft().name(), AppTheme::primary().name()));
    auto *row = new QHBoxLayout(option);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(
        material_icon::label(QStringLiteral("radio_button_checked"), 20, AppTheme::primary(), option));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(entry_widgets::text(QStringLiteral("English"), 14, 700, AppTheme::text(), option));
    texts->addWidget(
        entry_widgets::text(QStringLiteral("Standard Application Language (Global & Indian Commercial)"), 12,
                            400, AppTheme::mutedText(), option));
    row->addLayout(texts, 1);
    column->addWidget(option);
    return card;
}

// The name and phone fields carry object names but get no signal connections or stored values in
// this file.
QFrame *profileCard(QWidget *parent)
{
    QFrame *card = entry_widgets::card(parent);
    card->setObjectName(QStringLiteral("profileCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    // The empty subtitle means the head shows only the title.
    settings_card::addHead(column, card, QStringLiteral("storefront"),
                           QStringLiteral("Business Profile Details"), {});
    auto *fields = new QHBoxLayout();
    fields->setSpacing(14);
    auto *name = new QLineEdit(card);
    name->setObjectName(QStringLiteral("businessName"));
    auto *phone = new QLineEdit(card);
    phone->setObjectName(QStringLiteral("businessPhone"));
    // Both fields get stretch 1, so the row is split evenly between them.
    fields->addWidget(new InputField(QStringLiteral("Business Trading Name"), name, {}, card), 1);
    fields->addWidget(new InputField(QStringLiteral("Contact Phone / WhatsApp"), phone, {}, card), 1);
    column->addLayout(fields);
    return card;
}

} // namespace

// The card pointers start null and are set further down; every widget is parented into this
// screen, so Qt deletes them with it.
SettingsScreen::SettingsScreen(Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_syncCard(nullptr)
    , m_aiCard(nullptr)
    , m_updateCard(nullptr)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The callback is moved into the header, so the screen keeps no copy of it.
    outer->addWidget(new AppHeader(QStringLiteral("Settings & Administration"), std::move(onNavigate), this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // A resizable widget tracks the viewport width, and with the horizontal bar off, cards narrow
    // to fit instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One rule covers both the scroll area and its content by object name, so the same background
    // shows behind and between the cards.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#settingsScroll, QWidget#settingsContent { background: %1; }")
            .arg(AppTheme::background().name()));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(18);

    auto *heading = new QVBoxLayout();
    heading->setSpacing(4);
    heading->addWidget(
        entry_widgets::text(QStringLiteral("Business Configuration"), 24, 700, AppTheme::text(), content));
    heading->addWidget(entry_widgets::text(
        QStringLiteral("Manage language, business profile, cloud backup and data files, AI "
                       "preferences and application updates for this installation."),
        14, 400, AppTheme::mutedText(), content));
    column->addLayout(heading);
    column->addWidget(languageCard(content));
    column->addWidget(profileCard(content));
    m_syncCard = new SyncSettingsCard(content);
    column->addWidget(m_syncCard);
    m_aiCard = new AiSettingsCard(content);
    column->addWidget(m_aiCard);
    m_updateCard = new UpdateSettingsCard(content);
    column->addWidget(m_updateCard);
    // Without this stretch, a viewport taller than the cards would spread the spare height between
    // them.
    column->addStretch(1);
    // Qt requires the content's layout to be installed before setWidget, or children added later
    // may not show; here the column is filled first.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}
