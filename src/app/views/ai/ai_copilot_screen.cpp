/*
 * Builds the copilot page: a header with a mode chip and a clear button, a warning notice, a row
 * of suggestion buttons, a scrolling message column, a busy row and the question input. The screen
 * keeps no messages itself. Each time AiOrchestrator notifies, redrawConversation rebuilds the
 * whole column from the orchestrator's conversation, and each time AiSettingsService notifies,
 * redrawMode restyles the chip and the notice. Questions from the field, a suggestion, a retry
 * button or a suggested action all pass through send, which drops them while the orchestrator is
 * processing. Bubble widths follow the screen width and are reapplied on every resize.
 */
#include "views/ai/ai_copilot_screen.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "core/routes.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/insights/ai_orchestrator.h"
#include "views/settings/ai_settings_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ai_parts;

namespace {} // namespace

// Built once on the first call and shared afterwards; the list order is the order of the chips.
const QStringList &AiCopilotScreen::suggestions()
{
    static const QStringList list = {
        QStringLiteral("What are my sales today?"),
        QStringLiteral("What is my gross profit this month?"),
        QStringLiteral("Which customer payments are overdue?"),
        QStringLiteral("Which products need restocking?"),
        QStringLiteral("Which products need reordering?"),
        QStringLiteral("Why did my margin decrease?"),
        QStringLiteral("What should I focus on today?"),
    };
    return list;
}

// The checks run in this order: offline mode wins even when cloud is verified, then verified, and
// otherwise the settings card's badge text for hybrid cloud at the current connection state.
QString AiCopilotScreen::modeLabel()
{
    const AiSettingsService &s = AiSettingsService::instance();
    if (s.mode() == AiMode::offlineOnly)
        return QStringLiteral("Offline Safe Mode");
    if (s.isCloudVerified())
        return QStringLiteral("Cloud Verified (Gemini)");
    return AiSettingsCard::badgeText(AiMode::hybridCloud, s.connectionState());
}

// m_messages is created without a parent; the scroll area adopts it through setWidget further
// down.
AiCopilotScreen::AiCopilotScreen(Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_onNavigate(std::move(onNavigate))
    , m_modeChip(nullptr)
    , m_notice(new QFrame(this))
    , m_noticeText(nullptr)
    , m_scroll(new QScrollArea(this))
    , m_messages(new QWidget())
    , m_messageColumn(new QVBoxLayout(m_messages))
    , m_thinking(new QWidget(this))
    , m_input(new QLineEdit(this))
    , m_send(new QPushButton(QStringLiteral("Send"), this))
{
    setObjectName(QStringLiteral("AiCopilotScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("QWidget#AiCopilotScreen { background: %1; }").arg(AppTheme::background().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(QStringLiteral("AI Business Copilot"), m_onNavigate, this));
    auto *body = new QVBoxLayout();
    body->setContentsMargins(28, 20, 28, 20);
    body->setSpacing(12);
    outer->addLayout(body, 1);

    auto *trailing = new QWidget();
    auto *tr = new QHBoxLayout(trailing);
    tr->setContentsMargins(0, 0, 0, 0);
    // Created with empty text; redrawMode at the end of the constructor gives it its text and
    // colours.
    m_modeChip = chip(QString(), AppTheme::success(), AppTheme::successSoft(), trailing);
    m_modeChip->setObjectName(QStringLiteral("modeChip"));
    tr->addWidget(m_modeChip);
    auto *clearChat = new QToolButton(trailing);
    clearChat->setObjectName(QStringLiteral("clearChat"));
    clearChat->setToolTip(QStringLiteral("Clear Chat"));
    clearChat->setIcon(material_icon::icon(QStringLiteral("delete_sweep"), AppTheme::mutedText()));
    clearChat->setAutoRaise(true);
    // Nothing local changes here; the orchestrator's change notification redraws the column.
    connect(clearChat, &QToolButton::clicked, this, [] { AiOrchestrator::instance().clearConversation(); });
    tr->addWidget(clearChat);
    PageHeader::Options header;
    header.trailing = trailing;
    body->addWidget(
        new PageHeader(QStringLiteral("AI Business Copilot"),
                       QStringLiteral("Ask real-time business, inventory, profit, and debt questions in "
                                      "English or Tamil"),
                       header, this));

    // Not-verified notice.
    m_notice->setObjectName(QStringLiteral("notVerifiedNotice"));
    m_notice->setStyleSheet(
        QStringLiteral("QFrame#notVerifiedNotice { background: %1; border-radius: 10px; }")
            .arg(AppTheme::warningSoft().name()));
    auto *nr = new QHBoxLayout(m_notice);
    nr->setContentsMargins(14, 10, 14, 10);
    m_noticeText = label(QString(), 13, 500, AppTheme::warningText(), m_notice, true);
    nr->addWidget(m_noticeText, 1);
    auto *settings = new QPushButton(QStringLiteral("Open Settings"), m_notice);
    settings->setObjectName(QStringLiteral("openSettings"));
    // The callback defaults to empty, so it is checked before each call.
    connect(settings, &QPushButton::clicked, this, [this] {
        if (m_onNavigate)
            m_onNavigate(routes::settings);
    });
    nr->addWidget(settings);
    body->addWidget(m_notice);

    // Suggestions.
    auto *chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("suggestions"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    // The fixed height, with vertical scrolling off, keeps the suggestions to one row that scrolls
    // sideways.
    chipScroll->setFixedHeight(58);
    auto *chipRow = new QWidget();
    auto *cr = new QHBoxLayout(chipRow);
    cr->setContentsMargins(0, 4, 0, 4);
    cr->setSpacing(8);
    for (const QString &s : suggestions()) {
        QPushButton *b = pillButton(s, chipRow);
        b->setObjectName(QStringLiteral("suggestion"));
        // The suggestion text is captured by value and sent directly, without reading the field;
        // send still clears the field.
        connect(b, &QPushButton::clicked, this, [this, s] { send(s); });
        m_chips << b;
        cr->addWidget(b);
    }
    cr->addStretch(1);
    chipScroll->setWidget(chipRow);
    body->addWidget(chipScroll);

    // Conversation.
    m_scroll->setObjectName(QStringLiteral("conversation"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messages->setObjectName(QStringLiteral("messages"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea#conversation, QWidget#messages { background: %1; }")
                                .arg(AppTheme::background().name()));
    m_messageColumn->setContentsMargins(0, 0, 8, 0);
    m_messageColumn->setSpacing(14);
    m_scroll->setWidget(m_messages);
    body->addWidget(m_scroll, 1);

    // The spinner row is visible only while the orchestrator is processing, which
    // redrawConversation sets.
    auto *th = new QHBoxLayout(m_thinking);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(new BusySpinner(16, AppTheme::primary(), m_thinking));
    th->addWidget(label(QStringLiteral("Querying verified SQLite business ledger..."), 12, 500,
                        AppTheme::mutedText(), m_thinking));
    th->addStretch(1);
    body->addWidget(m_thinking);

    auto *inputRow = new QHBoxLayout();
    inputRow->setSpacing(10);
    m_input->setObjectName(QStringLiteral("question"));
    m_input->setPlaceholderText(
        QStringLiteral("Ask Copilot (e.g. \"What is my gross profit this month?\")..."));
    m_input->setMinimumHeight(44);
    // Enter and the Send button both call send with no text, so the trimmed field text is used.
    connect(m_input, &QLineEdit::returnPressed, this, [this] { send(); });
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setMinimumHeight(44);
    m_send->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; "
                       "padding: 0 20px; font-weight: 700; } QPushButton:disabled { background: %2; }")
            .arg(AppTheme::primary().name(), AppTheme::primaryMuted().name()));
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_send);
    body->addLayout(inputRow);

    // These notifications fire only on change, so the two redraw calls below draw the initial
    // state.
    connect(&AiOrchestrator::instance(), &ChangeNotifier::changed, this,
            &AiCopilotScreen::redrawConversation);
    connect(&AiSettingsService::instance(), &ChangeNotifier::changed, this, &AiCopilotScreen::redrawMode);
    redrawMode();
    redrawConversation();
}

// The busy guard comes first, so a click made while processing leaves the field untouched. For
// example, with no text and a field of "  hi ", the question is "hi"; a field of only spaces sends
// nothing. The field is cleared before ask is called.
void AiCopilotScreen::send(const QString &text)
{
    if (AiOrchestrator::instance().isProcessing())
        return;
    const QString question = text.isEmpty() ? m_input->text().trimmed() : text;
    if (question.isEmpty())
        return;
    m_input->clear();
    AiOrchestrator::instance().ask(question);
}

void AiCopilotScreen::redrawMode()
{
    const AiSettingsService &s = AiSettingsService::instance();
    const QString mode = modeLabel();
    m_modeChip->setText(mode);
    // verified requires not offline, so exactly one of three cases applies: offline uses primary
    // colours, verified uses success colours, and unverified hybrid uses warning colours.
    const bool offline = s.mode() == AiMode::offlineOnly;
    const bool verified = !offline && s.isCloudVerified();
    const QColor color = offline    ? AppTheme::primary()
                         : verified ? AppTheme::success()
                                    : AppTheme::warningText();
    const QColor tint = offline    ? AppTheme::primarySoft()
                        : verified ? AppTheme::successSoft()
                                   : AppTheme::warningSoft();
    m_modeChip->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: %1; background: %2; "
                                             "border-radius: 12px; padding: 5px 12px;")
                                  .arg(color.name(), tint.name()));
    // The notice appears only in the unverified hybrid case, with the chip's label in parentheses.
    const bool showNotice = !offline && !verified;
    m_notice->setVisible(showNotice);
    if (showNotice)
        m_noticeText->setText(
            QStringLiteral("Hybrid Cloud AI is not verified (") + mode +
            QStringLiteral("). Copilot answers are safely computed from local SQLite records. Verify "
                           "your Google Gemini key in Settings to unlock conversational "
                           "explanations."));
}

// Rebuilds everything on each notification: it enables or disables the input controls for the busy
// state, shows an empty card when there are no messages, adds one bubble per message, and ends
// with a stretch so a short conversation stays at the top.
void AiCopilotScreen::redrawConversation()
{
    const AiOrchestrator &o = AiOrchestrator::instance();
    const bool busy = o.isProcessing();
    for (QPushButton *c : m_chips)
        c->setEnabled(!busy);
    m_send->setEnabled(!busy);
    m_send->setText(busy ? QStringLiteral("Thinking...") : QStringLiteral("Send"));
    m_input->setEnabled(!busy);
    m_thinking->setVisible(busy);

    // Old bubbles are deleted later, not at once, so a button whose click led here is not
    // destroyed mid-call.
    clearLayout(m_messageColumn);
    if (o.conversation().empty()) {
        auto *empty = new EmptyStateCard(
            QStringLiteral("forum"), QStringLiteral("Start a Conversation with your Copilot"),
            QStringLiteral("Ask anything about your live sales, inventory stock levels, "
                           "profit margins, or customer receivables."),
            m_messages);
        // Calls the same clearConversation that the header's clear button uses.
        empty->addAction(QStringLiteral("Say Hello"), [] { AiOrchestrator::instance().clearConversation(); });
        m_messageColumn->addWidget(empty);
    }
    for (const AiChatMessage &m : o.conversation())
        m_messageColumn->addWidget(bubble(m));
    m_messageColumn->addStretch(1);
    // The scroll to the bottom is delayed 250 ms so the scroll range has taken in the new bubbles.
    // Using m_scroll as the context object drops the call if the scroll area is gone.
    QTimer::singleShot(250, m_scroll, [scroll = m_scroll] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    });
}

// The row's object name marks its kind: userMessage, errorNotice or answerMessage. User messages
// become a right-aligned primary bubble and return early; errors and answers share the
// avatar-and-card layout below.
QWidget *AiCopilotScreen::bubble(const AiChatMessage &m)
{
    auto *row = new QWidget(m_messages);
    row->setObjectName(m.isUser    ? QStringLiteral("userMessage")
                       : m.isError ? QStringLiteral("errorNotice")
                                   : QStringLiteral("answerMessage"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // Read once at build time; resizeEvent updates the width later.
    const int maxWidth = bubbleWidth();
    // For example, 14:05 shows as "02:05 PM".
    const QString time = m.time.toString(QStringLiteral("hh:mm AP"));
    if (m.isUser) {
        auto *box = new QFrame(row);
        box->setObjectName(QStringLiteral("userBubble"));
        box->setStyleSheet(QStringLiteral("QFrame#userBubble { background: %1; border-radius: 14px; }")
                               .arg(AppTheme::primary().name()));
        box->setMaximumWidth(maxWidth);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(14, 10, 14, 10);
        QLabel *text = label(m.text, 14, 500, Qt::white, box, true);
        text->setObjectName(QStringLiteral("messageText"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(text);
        col->addWidget(label(time, 11, 400, AppTheme::primarySoft(), box), 0, Qt::AlignRight);
        // The leading stretch pushes the user's bubble to the right edge.
        line->addStretch(1);
        line->addWidget(box);
        return row;
    }
    QLabel *avatar = material_icon::label(
        m.isError ? QStringLiteral("error") : QStringLiteral("auto_awesome"), 18, Qt::white, row);
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    // Appended so that whatever style material_icon::label set for the glyph is kept.
    avatar->setStyleSheet(avatar->styleSheet() +
                          QStringLiteral("background: %1; border-radius: 16px;")
                              .arg((m.isError ? AppTheme::errorStrong() : AppTheme::primary()).name()));
    line->addWidget(avatar, 0, Qt::AlignTop);
    auto *box = new QFrame(row);
    box->setObjectName(QStringLiteral("answerBubble"));
    box->setStyleSheet(
        QStringLiteral("QFrame#answerBubble { background: %1; border: 1px solid %2; border-radius: 14px; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name()));
    box->setMaximumWidth(maxWidth);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout();
    head->addWidget(label(m.isError ? QStringLiteral("System Notice") : QStringLiteral("Korvane AI"), 12, 700,
                          m.isError ? AppTheme::errorStrong() : AppTheme::primary(), box));
    head->addWidget(label(time, 11, 400, AppTheme::mutedText(), box));
    head->addStretch(1);
    col->addLayout(head);
    QLabel *text = label(m.text, 14, 400, AppTheme::text(), box, true);
    text->setObjectName(QStringLiteral("messageText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);
    // Read once at build time; because every notification rebuilds the column, the retry button's
    // state is refreshed each time.
    const bool busy = AiOrchestrator::instance().isProcessing();
    // Only error messages that carry a retry question get the button.
    if (m.isError && m.retryQuestion) {
        auto *retry = new QPushButton(QStringLiteral("Retry Query"), box);
        retry->setObjectName(QStringLiteral("retry"));
        retry->setEnabled(!busy);
        // The question is copied out so the lambda does not depend on the message reference after
        // this call.
        const QString q = *m.retryQuestion;
        connect(retry, &QPushButton::clicked, this, [this, q] { send(q); });
        col->addWidget(retry, 0, Qt::AlignLeft);
    }
    if (!m.figures.empty()) {
        auto *figures = new QFrame(box);
        figures->setObjectName(QStringLiteral("figuresCard"));
        figures->setStyleSheet(QStringLiteral("QFrame#figuresCard { background: %1; border-radius: 10px; }")
                                   .arg(AppTheme::primarySoft().name()));
        auto *fc = new QVBoxLayout(figures);
        fc->setContentsMargins(12, 10, 12, 10);
        fc->setSpacing(4);
        auto *title = new QHBoxLayout();
        title->addWidget(material_icon::label(QStringLiteral("verified"), 14, AppTheme::success(), figures));
        // The caption is the message's context label, or a default when it has none, in upper
        // case; one name–value row follows for each figure.
        QLabel *caption = label(m.contextLabel.value_or(QStringLiteral("Verified Ledger Record")).toUpper(),
                                11, 700, AppTheme::primary(), figures);
        caption->setObjectName(QStringLiteral("figuresTitle"));
        title->addWidget(caption);
        title->addStretch(1);
        fc->addLayout(title);
        for (const auto &[name, value] : m.figures) {
            auto *r = new QHBoxLayout();
            r->addWidget(label(name, 13, 400, AppTheme::mutedText(), figures));
            r->addStretch(1);
            r->addWidget(label(value, 13, 700, AppTheme::text(), figures));
            fc->addLayout(r);
        }
        col->addWidget(figures);
    }
    if (m.actionLabel) {
        // A button reads "&" as a shortcut mark: doubled, it shows as itself.
        QString shown = QStringLiteral("Suggested Action: ") + *m.actionLabel;
        auto *link = new QPushButton(shown.replace(QLatin1Char('&'), QStringLiteral("&&")), box);
        // Keeps the label without the doubled "&", for lookups by property.
        link->setProperty("actionLabel", *m.actionLabel);
        link->setObjectName(QStringLiteral("suggestedAction"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; text-align: left; }")
                .arg(AppTheme::primary().name()));
        // The whole message is copied because the click can come long after this call returns.
        const AiChatMessage copy = m;
        connect(link, &QPushButton::clicked, this, [this, copy] { choose(copy); });
        col->addWidget(link, 0, Qt::AlignLeft);
    }
    // Answers take the width they are allowed, so long texts wrap late.
    line->addWidget(box, 7);
    // With factors 7 and 3, the bubble gets 70% of the row's spare width, still capped by
    // setMaximumWidth.
    line->addStretch(3);
    return row;
}

int AiCopilotScreen::bubbleWidth() const
{
    // For example, a width of 1000 gives 700, and a width of 500 gives 350, which is raised to the
    // floor of 420.
    return std::max(420, static_cast<int>(width() * 0.7));
}

void AiCopilotScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only frames named userBubble or answerBubble are resized; figure cards and other frames keep
    // their sizes.
    for (QFrame *bubble : m_messages->findChildren<QFrame *>()) {
        if (bubble->objectName() == QLatin1String("userBubble") ||
            bubble->objectName() == QLatin1String("answerBubble"))
            bubble->setMaximumWidth(bubbleWidth());
    }
}

void AiCopilotScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The field is disabled while the orchestrator is busy, so focus is set only when it is
    // enabled.
    if (m_input->isEnabled())
        m_input->setFocus(Qt::OtherFocusReason);
}

void AiCopilotScreen::choose(const AiChatMessage &m)
{
    // A route takes precedence over the label. If there is a route but no navigate callback, the
    // label is sent as a question instead.
    if (m.actionRoute && m_onNavigate) {
        m_onNavigate(*m.actionRoute);
        return;
    }
    if (m.actionLabel)
        send(*m.actionLabel);
}
