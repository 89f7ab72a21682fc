/*
 * Lists the active business risks held by the BusinessRiskService singleton as cards under three
 * count tiles and a row of category chips. The constructor builds the fixed parts once and ties
 * the service's changed signal to redraw; the card buttons and the reset button only call the
 * service and never redraw by themselves. load, run once on first show, goes through reevaluate,
 * which shows the loading page, asks the service to evaluate, then redraws and shows content, or
 * reports the failure. Every redraw rebuilds the whole card list from activeRisks and the current
 * filter word.
 */
#include "views/ai/business_risk_screen.h"

#include "components/app_theme.h"
#include "components/empty_state_card.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "components/stat_card.h"
#include "format/date_text.h"
#include "services/ai/insights/business_risk_service.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

using namespace ai_parts;

namespace {

// Critical maps to the strong error colour and warning to the warning text colour; low leaves the
// switch and shares the info fallback with any value not listed.
QColor severityColor(RiskSeverity s)
{
    switch (s) {
    case RiskSeverity::critical:
        return AppTheme::errorStrong();
    case RiskSeverity::warning:
        return AppTheme::warningText();
    case RiskSeverity::low:
        break;
    }
    return AppTheme::info();
}

// Pairs with severityColor case for case, so a chip's text and background come from the same
// severity; low and unlisted values get the soft primary tint.
QColor severityTint(RiskSeverity s)
{
    switch (s) {
    case RiskSeverity::critical:
        return AppTheme::errorSoft();
    case RiskSeverity::warning:
        return AppTheme::warningSoft();
    case RiskSeverity::low:
        break;
    }
    return AppTheme::primarySoft();
}

} // namespace

// m_list starts parentless and joins the content column only after the header, tiles and chips, so
// the cards always sit below them.
BusinessRiskScreen::BusinessRiskScreen(Navigate onNavigate, QWidget *parent)
    : AnalysisFrame(QStringLiteral("AI Business Risks & Direct Actions"), std::move(onNavigate), parent)
    , m_list(new QVBoxLayout())
    , m_chips(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("BusinessRiskScreen"));
    auto *trailing = new QWidget();
    auto *actions = new QHBoxLayout(trailing);
    actions->setContentsMargins(0, 0, 0, 0);
    auto *reset = new QPushButton(QStringLiteral("Reset Dismissed"), trailing);
    reset->setObjectName(QStringLiteral("resetDismissed"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600; border: none;").arg(AppTheme::primary().name()));
    // Nothing is redrawn here: the list changes only when the service emits changed, which the
    // constructor connects to redraw.
    connect(reset, &QPushButton::clicked, this, [] { BusinessRiskService::instance().resetDismissed(); });
    auto *again = new QPushButton(QStringLiteral("Re-evaluate Risks"), trailing);
    again->setObjectName(QStringLiteral("reevaluate"));
    again->setIcon(material_icon::icon(QStringLiteral("refresh"), Qt::white));
    again->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                        "padding: 8px 14px; font-weight: 600; }")
                             .arg(AppTheme::primary().name()));
    connect(again, &QPushButton::clicked, this, &BusinessRiskScreen::reevaluate);
    actions->addWidget(reset);
    actions->addWidget(again);
    PageHeader::Options header;
    header.trailing = trailing;
    column()->addWidget(
        new PageHeader(QStringLiteral("AI Business Risks & Direct Actions"),
                       QStringLiteral("Live ledger audit, overdue collections, stockouts, and margin "
                                      "leakage protection"),
                       header, content()));

    auto *tiles = new QHBoxLayout();
    tiles->setSpacing(16);
    // The call order below fixes m_tiles: index 0 is all active risks, 1 critical, 2 warnings,
    // which is how redraw fills them.
    const auto tile = [&](const QString &title, const QString &icon, QColor color, QColor tint) {
        StatCard::Options o;
        o.icon = icon;
        o.iconColor = color;
        o.iconBackground = tint;
        auto *card = new StatCard(title, QStringLiteral("0"), o, content());
        m_tiles << card;
        tiles->addWidget(card, 1);
    };
    tile(QStringLiteral("Active Business Risks"), QStringLiteral("policy"), AppTheme::primary(),
         AppTheme::primarySoft());
    tile(QStringLiteral("Critical Attention"), QStringLiteral("error"), AppTheme::errorStrong(),
         AppTheme::errorSoft());
    tile(QStringLiteral("Warnings & Advisories"), QStringLiteral("warning_amber"), AppTheme::warningText(),
         AppTheme::warningSoft());
    column()->addLayout(tiles);

    auto *chips = new QHBoxLayout();
    chips->setSpacing(8);
    // Each word is the chip's caption, the suffix of its object name and the filter value; the
    // lambda keeps a pointer to a string literal, which lives for the whole program. Only All
    // starts checked, matching m_filter's initial value.
    for (const char *word : {"All", "Inventory", "Payment", "Financial", "Sales", "Expense"}) {
        QPushButton *b = pillButton(QLatin1String(word), content());
        b->setCheckable(true);
        b->setChecked(m_filter == QLatin1String(word));
        b->setObjectName(QStringLiteral("filter") + QLatin1String(word));
        m_chips->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, word] { setFilter(QLatin1String(word)); });
        chips->addWidget(b);
    }
    chips->addStretch(1);
    column()->addLayout(chips);
    m_list->setSpacing(12);
    column()->addLayout(m_list);
    column()->addStretch(1);
    connect(&BusinessRiskService::instance(), &ChangeNotifier::changed, this, &BusinessRiskScreen::redraw);
}

void BusinessRiskScreen::load()
{
    reevaluate();
}

// On an exception the list is not redrawn and showFailure ends the loading state without content;
// on success redraw runs before showContent so the tiles and cards already reflect the new
// evaluation when the content page appears.
void BusinessRiskScreen::reevaluate()
{
    showLoading();
    try {
        BusinessRiskService::instance().evaluateRisks();
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Failed to evaluate risks: "), QString::fromUtf8(e.what()));
        return;
    }
    redraw();
    showContent();
}

// The word is not checked against the captions: chips are re-checked by comparing their text, so a
// word no chip carries leaves every chip unchecked while still filtering.
void BusinessRiskScreen::setFilter(const QString &word)
{
    m_filter = word;
    for (QAbstractButton *b : m_chips->buttons())
        b->setChecked(b->text() == word);
    redraw();
}

void BusinessRiskScreen::redraw()
{
    const BusinessRiskService &service = BusinessRiskService::instance();
    const std::vector<BusinessRiskItem> active = service.activeRisks();
    // The three tiles count every active risk from the service whatever the filter, so with Sales
    // selected they can still read, for instance, 5, 2 and 3 while fewer cards show.
    m_tiles[0]->setValue(QString::number(active.size()));
    m_tiles[1]->setValue(QString::number(service.criticalRiskCount()));
    m_tiles[2]->setValue(QString::number(service.warningRiskCount()));
    // clearLayout defers deletion because redraw can run inside a card button's own click: dismiss
    // calls the service, which may signal changed and land here while that button is still
    // handling the event.
    clearLayout(m_list);
    int shown = 0;
    for (const BusinessRiskItem &risk : active) {
        // A case-sensitive substring test on the category label, so a risk passes whenever its
        // label contains the filter word anywhere; All skips the test.
        if (m_filter != QLatin1String("All") && !risk_labels::categoryLabel(risk.category).contains(m_filter))
            continue;
        m_list->addWidget(riskCard(risk));
        ++shown;
    }
    // The same no-risks card appears when risks exist but the filter hides all of them.
    if (shown == 0) {
        auto *empty =
            new EmptyStateCard(QStringLiteral("verified_user"), QStringLiteral("No Active Risks Detected"),
                               QStringLiteral("All inventory buffers, customer payments, and margins are "
                                              "currently within healthy operational boundaries."),
                               content());
        empty->setObjectName(QStringLiteral("noRisks"));
        m_list->addWidget(empty);
    }
}

QWidget *BusinessRiskScreen::riskCard(const BusinessRiskItem &risk)
{
    QFrame *c = card(content());
    c->setObjectName(QStringLiteral("riskCard"));
    c->setProperty("riskId", risk.id);
    auto *column = new QVBoxLayout(c);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    auto *top = new QHBoxLayout();
    top->setSpacing(10);
    top->addWidget(chip(risk_labels::severityLabel(risk.severity), severityColor(risk.severity),
                        severityTint(risk.severity), c));
    top->addWidget(
        material_icon::label(risk_labels::categoryIcon(risk.category), 18, AppTheme::mutedText(), c));
    top->addWidget(label(risk_labels::categoryLabel(risk.category), 12, 600, AppTheme::mutedText(), c));
    top->addStretch(1);
    top->addWidget(label(date_text::dayMonthYear(risk.detectedAt.date()), 12, 400, AppTheme::mutedText(), c));
    column->addLayout(top);
    QLabel *title = label(risk.title, 16, 700, AppTheme::text(), c, true);
    title->setObjectName(QStringLiteral("riskTitle"));
    column->addWidget(title);
    column->addWidget(label(risk.description, 13, 400, AppTheme::text(), c, true));
    column->addWidget(label(QStringLiteral("Supporting Evidence: ") + risk.evidence, 13, 500,
                            AppTheme::mutedText(), c, true));
    column->addWidget(label(QStringLiteral("Recommended Action: ") + risk.recommendedAction, 13, 600,
                            AppTheme::primary(), c, true));
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    // id and route are copied so the lambdas capture values: risk refers into the vector local to
    // redraw, which is gone by the time any button is clicked.
    const QString id = risk.id;
    const QString route = risk.actionRoute;
    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), c);
    dismiss->setObjectName(QStringLiteral("dismiss"));
    connect(dismiss, &QPushButton::clicked, this, [id] { BusinessRiskService::instance().dismissRisk(id); });
    auto *resolve = new QPushButton(QStringLiteral("Mark Resolved"), c);
    resolve->setObjectName(QStringLiteral("resolve"));
    connect(resolve, &QPushButton::clicked, this, [id] { BusinessRiskService::instance().resolveRisk(id); });
    auto *details = new QPushButton(QStringLiteral("View Details"), c);
    details->setObjectName(QStringLiteral("viewDetails"));
    // View Details only navigates to the risk's own route; it leaves the risk's state unchanged.
    connect(details, &QPushButton::clicked, this, [this, route] { navigate(route); });
    buttons->addStretch(1);
    buttons->addWidget(dismiss);
    buttons->addWidget(resolve);
    buttons->addWidget(details);
    column->addLayout(buttons);
    return c;
}
