/*
 * Shared building blocks for the AI screens: plain-text labels, cards, chips, pill buttons, rupee
 * and thousands formatting, chart-axis headroom, layout clearing, and AnalysisFrame. AnalysisFrame
 * is a page with an app header over a stack of three pages: a loading spinner, an empty page and a
 * scrolling content column. It opens on the spinner, calls load once on its first show, and then
 * moves between pages through showLoading, showContent and showFailure. Widgets built here style
 * themselves through AppTheme colours in their own style sheets.
 */
#include "views/ai/ai_screen_parts.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/toast.h"
#include "format/money.h"
#include "views/shared/entry_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ai_parts {

// Puts the rupee sign in front of the value formatted with no decimals.
QString rupees(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(value, 0);
}

QLabel *label(const QString &text, int pixelSize, int weight, const QColor &color, QWidget *parent, bool wrap)
{
    QLabel *l = entry_widgets::text(text, pixelSize, weight, color, parent);
    // Plain text, so markup characters in a message show as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    return l;
}

QFrame *card(QWidget *parent)
{
    return entry_widgets::card(parent);
}

QVBoxLayout *titledCard(QFrame *card, const QString &title, const QString &subtitle)
{
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);
    column->addWidget(label(title, 16, 700, AppTheme::text(), card));
    if (!subtitle.isEmpty())
        column->addWidget(label(subtitle, 12, 400, AppTheme::mutedText(), card, true));
    return column;
}

QFrame *sentenceBox(const QString &text, const QColor &tint, const QColor &accent, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("sentenceBox"));
    box->setStyleSheet(QStringLiteral("QFrame#sentenceBox { background: %1; border-left: 3px solid %2; "
                                      "border-radius: 8px; }")
                           .arg(tint.name(), accent.name()));
    auto *row = new QVBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    row->addWidget(label(text, 13, 400, AppTheme::text(), box, true));
    return box;
}

QLabel *chip(const QString &text, const QColor &color, const QColor &tint, QWidget *parent)
{
    QLabel *c = label(text, 12, 700, color, parent);
    c->setStyleSheet(
        c->styleSheet() +
        QStringLiteral("background: %1; border-radius: 12px; padding: 5px 12px;").arg(tint.name()));
    return c;
}

QPushButton *pillButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 14px; padding: 6px 14px; font-size: 12px; font-weight: 600; }"
                       "QPushButton:checked { background: %4; color: white; border-color: %4; }"
                       "QPushButton:disabled { color: %5; }")
            .arg(AppTheme::surface().name(), AppTheme::text().name(), AppTheme::border().name(),
                 AppTheme::primary().name(), AppTheme::faintText().name()));
    return b;
}

QString thousandsLabel(double value)
{
    // Zero gives an empty label. Any other value is shown in thousands, for example 25000 gives
    // "₹25k".
    if (value == 0)
        return {};
    return QStringLiteral("\u20B9") + formatFixed(value / 1000, 0) + QLatin1Char('k');
}

double axisTop(double largest)
{
    // Adds 25% headroom with a floor of 1000: a largest value of 400 gives 1250, and 8000 gives
    // 10000.
    return 1.25 * std::max(largest, 1000.0);
}

void clearLayout(QLayout *layout)
{
    // Empties the layout from the front. Widgets are hidden, detached and deleted later, nested
    // layouts are emptied recursively, and each layout item, including spacers, is then deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout *l = item->layout()) {
            clearLayout(l);
        }
        delete item;
    }
}

// m_stack has no parent until the outer layout adopts it through addLayout.
AnalysisFrame::AnalysisFrame(const QString &headerTitle, Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_onNavigate(std::move(onNavigate))
    , m_stack(new QStackedLayout())
    , m_loadingPage(new QWidget(this))
    , m_emptyPage(new QWidget(this))
    , m_scroll(nullptr)
    , m_content(nullptr)
    , m_column(nullptr)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(headerTitle, m_onNavigate, this));
    outer->addLayout(m_stack, 1);

    auto *loadingColumn = new QVBoxLayout(m_loadingPage);
    auto *spinner = new BusySpinner(36, AppTheme::primary(), m_loadingPage);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);
    // Pages are added in the order loading, empty, then scroll area; the constructor ends on the
    // loading page.
    m_stack->addWidget(m_emptyPage);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aiScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("aiContent"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea#aiScroll, QWidget#aiContent { background: %1; }")
                              .arg(AppTheme::background().name()));
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(28, 24, 28, 28);
    m_column->setSpacing(18);
    scroll->setWidget(m_content);
    m_scroll = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(m_loadingPage);
}

void AnalysisFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_loaded ensures load runs only on the first show, never on later ones.
    if (m_loaded)
        return;
    m_loaded = true;
    // Deferred to the event loop, so the show completes first and load runs afterwards.
    QTimer::singleShot(0, this, [this] { load(); });
}

void AnalysisFrame::showLoading()
{
    m_loading = true;
    m_stack->setCurrentWidget(m_loadingPage);
}

void AnalysisFrame::showContent()
{
    m_loading = false;
    m_stack->setCurrentWidget(m_scroll);
}

void AnalysisFrame::showFailure(const QString &prefix, const QString &error)
{
    m_loading = false;
    m_stack->setCurrentWidget(m_emptyPage);
    // The empty page replaces the spinner, and the error appears as a toast with the prefix joined
    // directly to the message.
    Toast::show(this, prefix + error, Toast::Kind::Error);
}

void AnalysisFrame::navigate(const QString &route) const
{
    if (m_onNavigate)
        m_onNavigate(route);
}

} // namespace ai_parts
