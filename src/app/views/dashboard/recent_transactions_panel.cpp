/*
 * Builds the dashboard card that lists recent transactions: a header whose two buttons both
 * navigate to the sales route, and a list area that setFigures rebuilds from the controller each
 * time it is called. Free helpers turn one Row into a widget by reading its type, party,
 * invoice_number, payment_method, amount and date fields. A row whose type is exactly "Sale" gets
 * the sale icon, colours and "+" sign; every other type is drawn as a supplier invoice. setFigures
 * empties the list first, then adds either an empty-state box or up to kShown rows separated by
 * one-pixel rules.
 */
#include "views/dashboard/recent_transactions_panel.h"

#include "components/app_theme.h"
#include "components/elided_label.h"
#include "components/material_icon.h"
#include "controllers/dashboard_controller.h"
#include "core/routes.h"
#include "format/money.h"
#include "models/model_parsing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using dashboard_style::pixelFont;

// Parsed dates come out as two-digit day, abbreviated month and four-digit year, with English
// month names whatever the system locale is.
QString dateText(const Value &stored)
{
    if (const std::optional<QDateTime> date = asDateOrNull(stored))
        return QLocale(QLocale::English).toString(date->date(), QStringLiteral("dd MMM yyyy"));
    const QString text = asString(stored);
    // A value that is not a date keeps only its text before the first space. With no space,
    // indexOf returns -1 and left(-1) returns the whole string.
    return text.left(text.indexOf(QLatin1Char(' ')));
}

// Plain text format stops markup in party names or tags from being rendered. The colour goes
// through the style sheet with a transparent background, so the label shows the row behind it.
QLabel *textLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(label->font(), pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// Any type other than exactly "Sale" (case-sensitive) falls to the purchase branch: warning
// accent, shopping bag icon and "Supplier Invoice".
QWidget *transactionRow(const Row &row, QWidget *parent)
{
    const bool sale = asString(row.value(u"type")) == QLatin1String("Sale");
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("transactionRow"));
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(12);

    // The purchase accent is the warning colour darkened to 115%, used for the icon glyph. The
    // icon's background uses the matching soft colour.
    const QColor accent = sale ? AppTheme::primary() : AppTheme::warning().darker(115);
    auto *icon = new QLabel(widget);
    icon->setObjectName(QStringLiteral("kindIcon"));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(material_icon::pixmap(
        sale ? QStringLiteral("point_of_sale") : QStringLiteral("shopping_bag"), accent, 20));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg((sale ? AppTheme::primarySoft() : AppTheme::warningSoft()).name()));
    line->addWidget(icon);

    auto *names = new QVBoxLayout();
    names->setSpacing(3);
    // An Ignored horizontal size policy lets the party label shrink below its text width, so a
    // long name is elided instead of widening the row and pushing the amount column out.
    auto *party = new ElidedLabel(asString(row.value(u"party")), widget);
    party->setObjectName(QStringLiteral("party"));
    party->setFont(pixelFont(party->font(), 14, QFont::DemiBold));
    party->setColor(AppTheme::text());
    party->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    names->addWidget(party);
    auto *kindLine = new QHBoxLayout();
    kindLine->setSpacing(8);
    auto *kind = textLabel(sale ? QStringLiteral("Customer Receipt") : QStringLiteral("Supplier Invoice"), 12,
                           QFont::Normal, AppTheme::mutedText(), widget);
    kind->setObjectName(QStringLiteral("kind"));
    kindLine->addWidget(kind);
    const QString invoice = asString(row.value(u"invoice_number"));
    // The tag prefers the invoice number and falls back to the payment method. When both are
    // empty, no tag widget is created at all.
    const QString tagText = invoice.isEmpty() ? asString(row.value(u"payment_method")) : invoice;
    if (!tagText.isEmpty()) {
        auto *tag = textLabel(tagText, 10, QFont::DemiBold, AppTheme::mutedText(), widget);
        tag->setObjectName(QStringLiteral("tag"));
        tag->setStyleSheet(
            QStringLiteral(
                "color: %1; background: %2; border: 1px solid %3; border-radius: 5px; padding: 1px 6px;")
                .arg(AppTheme::mutedText().name(), AppTheme::background().name(), AppTheme::border().name()));
        // The tag may shrink to 40 px but is capped at its natural width. The stretch factor 1
        // lets it take spare room only up to that cap, and the trailing stretch absorbs the rest
        // so the tag stays beside the kind text.
        tag->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        tag->setMinimumWidth(40);
        tag->setMaximumWidth(tag->sizeHint().width());
        kindLine->addWidget(tag, 1);
    }
    kindLine->addStretch(0);
    names->addLayout(kindLine);
    line->addLayout(names, 1);

    auto *figures = new QVBoxLayout();
    figures->setSpacing(3);
    // The sign comes from the row type, not from the amount: sales get "+" in the success colour
    // and everything else gets "-" in the plain text colour.
    const double amount = asDouble(row.value(u"amount"));
    auto *amountLabel =
        textLabel((sale ? QStringLiteral("+") : QStringLiteral("-")) + formatRupeesWhole(amount), 14,
                  QFont::Bold, sale ? AppTheme::success() : AppTheme::text(), widget);
    amountLabel->setObjectName(QStringLiteral("amount"));
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(amountLabel);
    // The date is right-aligned under the amount, in the faint text colour.
    auto *date = textLabel(dateText(row.value(u"date")), 11, QFont::Medium, AppTheme::faintText(), widget);
    date->setObjectName(QStringLiteral("date"));
    date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(date);
    line->addLayout(figures);
    return widget;
}

QFrame *separator(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::border().name()));
    return rule;
}

// The two stretches centre the badge and message vertically inside the list area. The 26 px radius
// on a 52 px badge makes it a circle.
QWidget *emptyState(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("noTransactions"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(10);
    column->addStretch(1);
    auto *badge = new QLabel(box);
    badge->setFixedSize(52, 52);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(material_icon::pixmap(QStringLiteral("receipt_long"), AppTheme::primary(), 24));
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 26px;").arg(AppTheme::primarySoft().name()));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto *text = textLabel(QStringLiteral("No transaction history available."), 13, QFont::Medium,
                           AppTheme::mutedText(), box);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

} // namespace

// m_rows is built with m_list as its parent, so it becomes m_list's layout, and setFigures fills
// it later. Both header buttons lead to routes::sales.
RecentTransactionsPanel::RecentTransactionsPanel(dashboard_style::Navigate navigate, QWidget *parent)
    : QWidget(parent)
    , m_navigate(std::move(navigate))
    , m_list(new QWidget(this))
    , m_rows(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("RecentTransactionsPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(dashboard_style::panelTitle(QStringLiteral("Recent Transactions"), this), 1);
    auto *all = new QPushButton(QStringLiteral("All Sales"), this);
    all->setObjectName(QStringLiteral("allSales"));
    all->setCursor(Qt::PointingHandCursor);
    all->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                       " padding: 6px 10px; font-size: 12px; font-weight: 700; outline: none; }"
                       "QPushButton:hover, QPushButton:focus { background: %2; }")
            .arg(AppTheme::primary().name(), AppTheme::primarySoft().name()));
    // Passing this as the context object ties the connection to the panel's lifetime.
    connect(all, &QPushButton::clicked, this, [this] { m_navigate(routes::sales); });
    top->addWidget(all);
    auto *open = dashboard_style::arrowButton(QStringLiteral("View All Transactions"), this);
    open->setObjectName(QStringLiteral("viewAllTransactions"));
    connect(open, &QToolButton::clicked, this, [this] { m_navigate(routes::sales); });
    top->addWidget(open);
    column->addLayout(top);
    column->addSpacing(8);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_list, 1);
}

void RecentTransactionsPanel::setFigures(const DashboardController &controller)
{
    // Taking items until takeAt returns null empties the layout, including the stretch added last
    // time. Deleting the item's widget destroys the old row, separator or empty box; spacer items
    // have no widget and delete on null does nothing. Without this loop, each call would stack new
    // rows under the old ones.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Rows &rows = controller.recentTransactions();
    if (rows.empty()) {
        m_rows->addWidget(emptyState(m_list), 1);
        return;
    }
    // Only the first rows in the controller's order are shown: 8 rows show 5 and 3 rows show 3.
    const std::size_t shown = std::min<std::size_t>(rows.size(), kShown);
    for (std::size_t i = 0; i < shown; ++i) {
        // Rules go only between rows, so 5 rows get 4 separators.
        if (i > 0)
            m_rows->addWidget(separator(m_list));
        m_rows->addWidget(transactionRow(rows[i], m_list));
    }
    // The trailing stretch keeps the rows packed at the top when the panel is taller than its
    // contents.
    m_rows->addStretch(1);
}
