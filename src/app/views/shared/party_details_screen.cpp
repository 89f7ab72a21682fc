/*
 * Builds a party's details screen, for a buyer when the bill type is Sale and for a seller
 * otherwise. It stacks three pages: a spinner, a message and a scrolling content page. The content
 * page holds an identity card, four stat tiles and the Overview, lines and Payments tabs. A
 * subclass supplies the data through the pure virtual hooks and calls attach, so that each change
 * signal from its controller runs redraw. redraw picks the page and fills every label. When the
 * statement's version changes, it restarts the lines pager. Payments are paged only while their
 * tab is shown, once per version. Row actions open dialogs whose results go back through the
 * hooks, and every outcome is reported as a toast.
 */
#include "views/shared/party_details_screen.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/data_table_wrapper.h"
#include "components/message_box.h"
#include "components/stat_card.h"
#include "components/toast.h"
#include "controllers/party_statement.h"
#include "core/change_notifier.h"
#include "format/date_text.h"
#include "format/number_text.h"
#include "views/shared/add_payment_dialog.h"
#include "views/shared/add_transaction_dialog.h"
#include "views/shared/edit_line_dialog.h"
#include "views/shared/entry_widgets.h"
#include "views/shared/invoice_picker_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using entry_widgets::rupees;

namespace {

// The values double as indexes into m_pages. They match the order in which the constructor adds
// the spinner, message and scroll pages, so reordering either side shows the wrong page.
enum Page
{
    Loading,
    Message,
    Content
};

// Treats an absent value and a present but empty string alike, giving "N/A" for both.
QString orNa(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("N/A");
}

// Matching ignores case, so "PAID" and "paid" both give the success color. Any status outside the
// three known words falls back to the muted text color.
QColor statusColor(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("unpaid"))
        return AppTheme::error();
    if (s == QLatin1String("partial"))
        return AppTheme::color(0xFFE07A12);
    if (s == QLatin1String("paid"))
        return AppTheme::success();
    return AppTheme::mutedText();
}

// Keeps the text before the first 'T', or before the first space when there is no 'T'. A 'T' wins
// even when a space comes earlier. For example, "abcTdef ghi" gives "abc", and text with neither
// character is returned whole.
QString datePart(const QString &stored)
{
    const int t = stored.indexOf(QLatin1Char('T'));
    const int space = stored.indexOf(QLatin1Char(' '));
    const int end = t >= 0 ? t : space;
    return end >= 0 ? stored.left(end) : stored;
}

// Hands the new column layout back through the reference so that the caller can add rows under the
// title. The frame gets its parent only when the caller adds it to a layout.
QFrame *titledCard(const QString &title, QVBoxLayout *&layout)
{
    QFrame *frame = entry_widgets::card();
    layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(entry_widgets::text(title, 16, 700));
    return frame;
}

// A label and value row; returns the value's label.
QLabel *infoRow(QGridLayout *grid, int row, const QString &label)
{
    grid->addWidget(entry_widgets::text(label, 13, 500, AppTheme::mutedText()), row, 0);
    QLabel *value = entry_widgets::text({}, 13, 600);
    // The value label is named after its row caption, so it can be found by the same caption that
    // is shown beside it.
    value->setObjectName(label);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

// Builds every widget once and fills none with data. Filling is left to redraw, which first runs
// on the first show or on a controller change.
PartyDetailsScreen::PartyDetailsScreen(BillType type, std::optional<std::int64_t> partyId,
                                       Navigate onNavigate, Texts texts, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_partyId(partyId)
    , m_onNavigate(std::move(onNavigate))
    , m_texts(std::move(texts))
    , m_pages(new QStackedWidget(this))
{
    // A plain QWidget subclass paints a stylesheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    // The object name gives the stylesheet selector below something to match. This limits the
    // background rule to this widget instead of letting it cascade to every child.
    setObjectName(m_type == BillType::Sale ? QStringLiteral("BuyerDetailsScreen")
                                           : QStringLiteral("SellerDetailsScreen"));
    setStyleSheet(
        QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName(), AppTheme::background().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(m_texts.header, {}, this));
    outer->addWidget(m_pages, 1);

    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(36, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    // The spinner page is index Loading (0).
    m_pages->addWidget(loading);

    auto *messagePage = new QWidget();
    auto *messageLayout = new QVBoxLayout(messagePage);
    auto *messageBack = entry_widgets::backLink(m_texts.back, messagePage);
    messageBack->setObjectName(QStringLiteral("messageBack"));
    connect(messageBack, &QPushButton::clicked, this, &PartyDetailsScreen::leave);
    messageLayout->setContentsMargins(28, 20, 28, 24);
    messageLayout->addWidget(messageBack, 0, Qt::AlignLeft);
    messageLayout->addStretch(1);
    m_message = entry_widgets::text({}, 15, 600, AppTheme::errorStrong(), messagePage);
    m_message->setObjectName(QStringLiteral("bodyMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    messageLayout->addWidget(m_message);
    messageLayout->addStretch(2);
    // The message page is index Message (1). Its own back link exists because the content page,
    // with the other back link, is hidden while an error or not-found text is shown.
    m_pages->addWidget(messagePage);

    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off, the content must fit the width. resizeEvent and placeTiles
    // keep the tiles within it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#detailsScroll, QWidget#detailsContent { background: %1; }")
            .arg(AppTheme::background().name()));
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("detailsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 24);
    column->setSpacing(16);
    auto *back = entry_widgets::backLink(m_texts.back, content);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QPushButton::clicked, this, &PartyDetailsScreen::leave);
    column->addWidget(back, 0, Qt::AlignLeft);

    // Identity card.
    QFrame *identityCard = entry_widgets::card(content);
    auto *identityLayout = new QHBoxLayout(identityCard);
    identityLayout->setContentsMargins(20, 16, 20, 16);
    identityLayout->setSpacing(16);
    m_initial = entry_widgets::text({}, 22, 700, Qt::white, identityCard);
    m_initial->setObjectName(QStringLiteral("initial"));
    m_initial->setFixedSize(56, 56);
    m_initial->setAlignment(Qt::AlignCenter);
    // The badge is a 56-pixel square with a 28-pixel radius, half its side, so it draws as a
    // circle.
    m_initial->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: white; background: %1;"
                                            " border-radius: 28px;")
                                 .arg(AppTheme::primary().name()));
    identityLayout->addWidget(m_initial);
    auto *names = new QVBoxLayout();
    names->setSpacing(2);
    m_name = entry_widgets::text({}, 20, 700, {}, identityCard);
    m_name->setObjectName(QStringLiteral("partyName"));
    m_phone = entry_widgets::text({}, 13, 500, AppTheme::mutedText(), identityCard);
    m_phone->setObjectName(QStringLiteral("partyPhone"));
    m_email = entry_widgets::text({}, 13, 500, AppTheme::mutedText(), identityCard);
    m_email->setObjectName(QStringLiteral("partyEmail"));
    names->addWidget(m_name);
    names->addWidget(m_phone);
    names->addWidget(m_email);
    identityLayout->addLayout(names, 1);
    m_status = new QLabel(identityCard);
    m_status->setObjectName(QStringLiteral("partyStatus"));
    identityLayout->addWidget(m_status, 0, Qt::AlignTop);
    column->addWidget(identityCard);

    m_tileGrid = new QGridLayout();
    m_tileGrid->setSpacing(16);
    const QStringList icons = {QStringLiteral("receipt_long"), QStringLiteral("payments"),
                               QStringLiteral("pending_actions"), QStringLiteral("tag")};
    // Tile order matters, because redraw writes total, paid and pending into tiles 0 to 2 and the
    // bill count into tile 3. QStringList::value gives an empty title when fewer than four titles
    // are supplied.
    for (int i = 0; i < 4; ++i) {
        StatCard::Options options;
        options.icon = icons[i];
        m_tiles.push_back(new StatCard(m_texts.tiles.value(i), QStringLiteral("0"), options, content));
    }
    // m_oneRow starts true, so the tiles begin in one row of four until the first resize says
    // otherwise.
    placeTiles();
    column->addLayout(m_tileGrid);

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("detailsTabs"));
    m_tabs->setFixedHeight(500);
    m_tabs->setDocumentMode(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 8px 18px; font-weight: 600; color: %1;"
                                         " background: transparent; border: none; }"
                                         "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }")
                              .arg(AppTheme::mutedText().name(), AppTheme::primary().name()));
    m_tabs->addTab(buildOverview(), QStringLiteral("Overview"));
    m_tabs->addTab(buildLines(), m_texts.linesTab);
    m_tabs->addTab(buildPayments(), QStringLiteral("Payments"));
    // Payments are read only when the user switches to their tab while content is showing.
    // showPayments then skips the work if this version was already loaded.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == Payments && m_pages->currentIndex() == Content)
            showPayments();
    });
    column->addWidget(m_tabs);
    column->addStretch(1);
    scroll->setWidget(content);
    m_pages->addWidget(scroll);
    // The screen shows the spinner until the first redraw chooses a page.
    m_pages->setCurrentIndex(Loading);
}

QWidget *PartyDetailsScreen::buildOverview()
{
    auto *page = new QWidget();
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(16);

    QVBoxLayout *infoLayout = nullptr;
    QFrame *info = titledCard(m_type == BillType::Sale ? QStringLiteral("Buyer Information")
                                                       : QStringLiteral("Seller Information"),
                              infoLayout);
    auto *infoGrid = new QGridLayout();
    infoGrid->setVerticalSpacing(8);
    int r = 0;
    // These six rows must keep the order of the info list in redraw, which writes m_info by index.
    for (const char *label : {"Name", "Phone", "Email", "Address", "GST Number", "Status"})
        m_info.push_back(infoRow(infoGrid, r++, QString::fromLatin1(label)));
    infoLayout->addLayout(infoGrid);
    infoLayout->addStretch(1);
    row->addWidget(info, 1);

    QVBoxLayout *financialLayout = nullptr;
    QFrame *financial = titledCard(QStringLiteral("Financial Summary"), financialLayout);
    m_financialExtras = new QVBoxLayout();
    m_financialExtras->setSpacing(8);
    financialLayout->addLayout(m_financialExtras);
    auto *financialGrid = new QGridLayout();
    financialGrid->setVerticalSpacing(8);
    r = 0;
    // One row per financial title. redraw writes rows 0 to 2 by index with total, paid and
    // pending, so financialTitles is expected to hold three titles in that order.
    for (const QString &title : m_texts.financialTitles)
        m_financial.push_back(infoRow(financialGrid, r++, title));
    financialLayout->addLayout(financialGrid);
    financialLayout->addStretch(1);
    row->addWidget(financial, 1);

    QVBoxLayout *changesLayout = nullptr;
    QFrame *changes = titledCard(QStringLiteral("Recent Changes"), changesLayout);
    changes->setObjectName(QStringLiteral("recentChanges"));
    // redraw empties and refills this layout on every call.
    m_changes = new QVBoxLayout();
    m_changes->setSpacing(8);
    changesLayout->addLayout(m_changes);
    changesLayout->addStretch(1);
    row->addWidget(changes, 1);
    return page;
}

QWidget *PartyDetailsScreen::buildLines()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);
    auto *heading = new QHBoxLayout();
    heading->addWidget(entry_widgets::text(m_texts.linesHeading, 16, 700, {}, page));
    heading->addStretch(1);
    auto *add = new QPushButton(QStringLiteral("Add Product"), page);
    add->setObjectName(QStringLiteral("addProduct"));
    connect(add, &QPushButton::clicked, this, &PartyDetailsScreen::addBill);
    heading->addWidget(add);
    layout->addLayout(heading);
    m_linesExtras = new QVBoxLayout();
    layout->addLayout(m_linesExtras);

    using Model = VectorTableModel<StatementLine>;
    // A cell with text only and no color, actions or extra data.
    const auto cell = [](QString text) { return TableCell{std::move(text), {}, {}, {}}; };
    // The unit is shown in upper case in every column that mentions it.
    const auto upper = [](const PartyBillLine &l) { return l.unit.toUpper(); };
    m_linesModel = new Model({
        {{QStringLiteral("Date"), CellStyle::Muted, 100},
         [=](const StatementLine &s) { return cell(datePart(s.line.date)); }},
        {{QStringLiteral("Product"), CellStyle::Strong, 100, true},
         [=](const StatementLine &s) { return cell(s.line.productName); }},
        {{QStringLiteral("Unit/Qty"), CellStyle::Plain, 120},
         [=](const StatementLine &s) {
             // Shows unit quantity, a multiplication sign, kg per unit and the unit. For example,
             // 10, 25 and "kg" appear as the two formatted numbers joined as "10 × 25 KG".
             return cell(plainNumberText(s.line.unitQty) + QStringLiteral(" \u00D7 ") +
                         plainNumberText(s.line.kgPerUnit) + u' ' + upper(s.line));
         }},
        {{QStringLiteral("Total Units"), CellStyle::Plain, 85},
         [=](const StatementLine &s) {
             return cell(plainNumberText(s.line.quantity) + u' ' + upper(s.line));
         }},
        {{QStringLiteral("Price/Unit"), CellStyle::Plain, 100},
         [=](const StatementLine &s) { return cell(rupees(s.line.rate) + u'/' + upper(s.line)); }},
        {{QStringLiteral("Total"), CellStyle::Strong, 95, false, Qt::AlignRight},
         [=](const StatementLine &s) { return cell(rupees(s.line.lineTotal)); }},
        {{QStringLiteral("Paid"), CellStyle::Plain, 90, false, Qt::AlignRight},
         [=](const StatementLine &s) { return cell(s.firstOfBill ? rupees(s.line.paid) : QString()); }},
        {{QStringLiteral("Pending"), CellStyle::Plain, 90, false, Qt::AlignRight},
         [=](const StatementLine &s) { return cell(s.firstOfBill ? rupees(s.line.balance) : QString()); }},
        {{QStringLiteral("Status"), CellStyle::Pill, 80},
         [](const StatementLine &s) {
             if (!s.firstOfBill)
                 return TableCell{};
             // A bill with no recorded status is shown as Unpaid, in the error color.
             const QString status = s.line.status.isEmpty() ? QStringLiteral("Unpaid") : s.line.status;
             return TableCell{status, statusColor(status), {}, {}};
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 64},
         [](const StatementLine &) {
             // Every line carries the same single action.
             return TableCell{{}, {}, {QStringLiteral("Edit|edit")}, {}};
         }},
    });
    m_linesTable = new DataTableWrapper(m_linesModel);
    m_linesTable->setObjectName(QStringLiteral("linesTable"));
    connect(m_linesTable->table(), &ListTable::actionTriggered, this,
            [this](int row, const QString &) { editLine(row); });
    auto *noLines = entry_widgets::text(m_texts.noLines, 14, 500, AppTheme::mutedText());
    noLines->setObjectName(QStringLiteral("noLines"));
    noLines->setAlignment(Qt::AlignCenter);
    // Index 0 holds the empty-state text and index 1 the table. restartPages picks between them
    // after the first page loads.
    m_linesArea = new QStackedWidget(page);
    m_linesArea->addWidget(noLines);
    m_linesArea->addWidget(m_linesTable);
    layout->addWidget(m_linesArea, 1);
    return page;
}

QWidget *PartyDetailsScreen::buildPayments()
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(10);
    auto *heading = new QHBoxLayout();
    heading->addWidget(entry_widgets::text(QStringLiteral("Payment History"), 16, 700, {}, page));
    heading->addStretch(1);
    auto *add = new QPushButton(QStringLiteral("Add Payment"), page);
    add->setObjectName(QStringLiteral("addPayment"));
    connect(add, &QPushButton::clicked, this, &PartyDetailsScreen::addPayment);
    heading->addWidget(add);
    layout->addLayout(heading);

    using Model = VectorTableModel<PartyPayment>;
    const auto cell = [](QString text) { return TableCell{std::move(text), {}, {}, {}}; };
    m_paymentsModel = new Model({
        {{QStringLiteral("Date"), CellStyle::Plain, 120},
         [=](const PartyPayment &p) { return cell(date_text::slashed(p.payment.paymentDate.date())); }},
        {{QStringLiteral("Type"), CellStyle::Muted, 110},
         [=](const PartyPayment &p) {
             // A negative amount marks a reversal, and any other amount, zero included, is a
             // payment.
             return cell(p.payment.amount < 0 ? QStringLiteral("Reversal") : QStringLiteral("Payment"));
         }},
        {{QStringLiteral("Amount"), CellStyle::Strong, 150, true},
         [](const PartyPayment &p) {
             // For example, -500 shows as "−" followed by rupees(500) in the error color, and 500
             // shows as "+" followed by rupees(500) in the success color. The sign is the Unicode
             // minus, not a hyphen.
             const bool reversal = p.payment.amount < 0;
             return TableCell{(reversal ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                                  rupees(std::abs(p.payment.amount)),
                              reversal ? AppTheme::error() : AppTheme::success(),
                              {},
                              {}};
         }},
        {{QStringLiteral("Method"), CellStyle::Plain, 150},
         [=](const PartyPayment &p) {
             // An empty payment method shows as "-".
             return cell(p.payment.paymentMethod.isEmpty() ? QStringLiteral("-") : p.payment.paymentMethod);
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 90},
         [](const PartyPayment &) {
             return TableCell{{}, {}, {QStringLiteral("Edit")}, {}};
         }},
    });
    auto *table = new DataTableWrapper(m_paymentsModel);
    table->setObjectName(QStringLiteral("paymentsTable"));
    table->setMinimumWidth(700);
    connect(table->table(), &ListTable::actionTriggered, this,
            [this](int row, const QString &) { editPayment(row); });
    // The table and the totals row share one page, so the empty state hides both together.
    auto *withTable = new QWidget();
    auto *withTableLayout = new QVBoxLayout(withTable);
    withTableLayout->setContentsMargins(0, 0, 0, 0);
    withTableLayout->addWidget(table, 1);
    auto *sums = new QHBoxLayout();
    sums->addStretch(1);
    sums->addWidget(entry_widgets::text(QStringLiteral("NET PAID:"), 13, 700, AppTheme::mutedText()));
    m_netPaid = entry_widgets::text({}, 15, 700, AppTheme::success());
    m_netPaid->setObjectName(QStringLiteral("netPaid"));
    sums->addWidget(m_netPaid);
    sums->addSpacing(24);
    sums->addWidget(entry_widgets::text(QStringLiteral("PENDING:"), 13, 700, AppTheme::errorStrong()));
    m_pending = entry_widgets::text({}, 15, 700, AppTheme::errorStrong());
    m_pending->setObjectName(QStringLiteral("pending"));
    sums->addWidget(m_pending);
    withTableLayout->addLayout(sums);
    auto *noPayments = entry_widgets::text(m_texts.noPayments, 14, 500, AppTheme::mutedText());
    noPayments->setObjectName(QStringLiteral("noPayments"));
    noPayments->setAlignment(Qt::AlignCenter);
    // Index 0 holds the empty-state text and index 1 the table with totals. showPayments picks
    // between them.
    m_paymentsArea = new QStackedWidget(page);
    m_paymentsArea->addWidget(noPayments);
    m_paymentsArea->addWidget(withTable);
    layout->addWidget(m_paymentsArea, 1);
    return page;
}

// Every change signal from the controller runs redraw. A subclass calls this once, after it has
// built its controller.
void PartyDetailsScreen::attach(ChangeNotifier *controller)
{
    m_controller = controller;
    connect(controller, &ChangeNotifier::changed, this, &PartyDetailsScreen::redraw);
}

// Does its work only on the first show. reload runs only when a party id was given, but redraw
// runs either way. Without an id, the screen goes straight to the not-found text unless the
// subclass reports loading. m_loaded is set before redraw, so redraw no longer treats "id given
// but not yet shown" as loading.
void PartyDetailsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_partyId)
        reload();
    redraw();
}

void PartyDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tile layout is rebuilt only when the width crosses 800 pixels. For example, going from
    // 900 to 850 does nothing, while going to 700 switches to a 2×2 grid.
    const bool oneRow = event->size().width() > 800;
    if (oneRow != m_oneRow) {
        m_oneRow = oneRow;
        placeTiles();
    }
}

// Each tile is removed before it is re-added, so that it is not left in two grid cells. With one
// row, tile 3 goes to (0, 3). With two rows, it goes to (1, 1), since 3 / 2 = 1 and 3 % 2 = 1.
void PartyDetailsScreen::placeTiles()
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        m_tileGrid->removeWidget(m_tiles[i]);
        const int index = static_cast<int>(i);
        m_tileGrid->addWidget(m_tiles[i], m_oneRow ? 0 : index / 2, m_oneRow ? index : index % 2);
    }
}

// Reads the label only while the message page is current, so stale text left from an earlier error
// is not returned.
QString PartyDetailsScreen::bodyMessage() const
{
    return m_pages->currentIndex() == Message ? m_message->text() : QString();
}

// The checks run in a fixed order. A load error wins over everything. A missing party then shows
// the spinner while loading, or before the first show when an id was given. Otherwise the
// not-found text is shown. Only then are the content labels filled.
void PartyDetailsScreen::redraw()
{
    const std::optional<Identity> party = identity();
    if (!loadError().isEmpty()) {
        m_message->setText(loadError());
        m_pages->setCurrentIndex(Message);
        return;
    }
    if (!party) {
        if (isLoading() || (m_partyId && !m_loaded)) {
            m_pages->setCurrentIndex(Loading);
            return;
        }
        m_message->setText(m_texts.notFound);
        m_pages->setCurrentIndex(Message);
        return;
    }
    m_pages->setCurrentIndex(Content);

    // The badge shows the first character of the name, or "?" when the name is empty.
    m_initial->setText(party->name.isEmpty() ? QStringLiteral("?") : party->name.left(1));
    m_name->setText(party->name);
    m_phone->setText(party->phone && !party->phone->isEmpty() ? *party->phone : QStringLiteral("No Phone"));
    m_email->setText(party->email && !party->email->isEmpty() ? *party->email : QStringLiteral("No Email"));
    const QColor statusTint = party->active ? AppTheme::success() : AppTheme::error();
    m_status->setText(QStringLiteral("\u25CF ") +
                      (party->active ? QStringLiteral("Active") : QStringLiteral("Inactive")));
    m_status->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: %1; background: %2;"
                       " border-radius: 11px; padding: 3px 10px;")
            .arg(statusTint.name(),
                 (party->active ? AppTheme::color(AppTheme::kSuccessSoft) : AppTheme::errorSoft()).name()));

    const PartyStatement &s = statement();
    const PartyStatementTotals &totals = s.totals();
    // The order of total, paid and pending maps onto tiles 0 to 2 and onto summary rows 0 to 2.
    const QStringList money = {rupees(totals.total), rupees(totals.paid), rupees(totals.pending)};
    for (int i = 0; i < 3; ++i) {
        m_tiles[static_cast<std::size_t>(i)]->setValue(money[i]);
        m_financial[static_cast<std::size_t>(i)]->setText(money[i]);
    }
    m_tiles[3]->setValue(QString::number(totals.bills));
    const QStringList info = {party->name.isEmpty() ? QStringLiteral("N/A") : party->name,
                              orNa(party->phone),
                              orNa(party->email),
                              orNa(party->address),
                              orNa(party->gstNumber),
                              party->active ? QStringLiteral("Active") : QStringLiteral("Inactive")};
    // The six entries line up with the six rows built in buildOverview.
    for (int i = 0; i < info.size(); ++i)
        m_info[static_cast<std::size_t>(i)]->setText(info[i]);

    // takeAt(0) returns null once the layout is empty, which ends the loop. Both the widget and
    // its layout item are deleted, so that entries do not pile up across redraws.
    while (QLayoutItem *item = m_changes->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The placeholder label has no "change" object name, so recentChangeTexts leaves it out.
    if (s.recentChanges().empty())
        m_changes->addWidget(
            entry_widgets::text(QStringLiteral("No changes recorded yet."), 13, 500, AppTheme::mutedText()));
    for (const AuditLogRow &change : s.recentChanges()) {
        // When dayOf cannot read the timestamp, the raw createdAt text is shown instead.
        const auto day = date_text::dayOf(change.createdAt);
        auto *entry = entry_widgets::text(QStringLiteral("%1 \u00B7 %2 \u00B7 %3\n%4")
                                              .arg(day ? date_text::dayMonthYear(*day) : change.createdAt,
                                                   change.userName, change.action, change.description),
                                          12, 500);
        entry->setObjectName(QStringLiteral("change"));
        entry->setWordWrap(true);
        m_changes->addWidget(entry);
    }

    // Pages restart only when the statement's version differs from the last one seen. Redraws that
    // leave the data unchanged therefore keep the rows already loaded. m_seenVersion starts at -1,
    // so the first content redraw always starts them.
    if (s.version() != m_seenVersion) {
        m_seenVersion = s.version();
        restartPages();
    }
    // showPayments compares versions itself, so calling it on every redraw reloads payments only
    // after a version change.
    if (m_tabs->currentIndex() == Payments)
        showPayments();
    // Subclass parts are drawn last, after every shared label is filled.
    redrawExtras();
}

void PartyDetailsScreen::restartPages()
{
    using LinesModel = VectorTableModel<StatementLine>;
    // The pager may run after this screen is gone. The QPointer then reads null, and the pager
    // returns an empty page instead of touching a deleted object.
    QPointer<PartyDetailsScreen> self(this);
    m_linesModel->setPager([self](const std::vector<StatementLine> &held) {
        if (!self)
            return LinesModel::Page{};
        // The cursor is the date and bill id of the last row already held. The first page has no
        // cursor.
        std::optional<BillCursor> after;
        if (!held.empty())
            after = BillCursor{held.back().line.date, held.back().line.billId};
        const std::optional<PartyLinesPage> page = self->statement().lines(after);
        // On a read failure, the error becomes a toast and an empty page is returned, so the rows
        // already held stay in the table.
        if (!page) {
            self->showMessage(self->statement().pageError(), true);
            return LinesModel::Page{};
        }
        LinesModel::Page out;
        // A line starts a bill when its bill id differs from the line before it. Across pages, the
        // line before is the last one held. For example, if the held rows end with bill 7 and a
        // page brings bills 7, 7 and 9, the flags are false, false and true, so bill 7 does not
        // repeat its amounts.
        std::int64_t previous = held.empty() ? 0 : held.back().line.billId;
        for (const PartyBillLine &line : page->lines) {
            out.rows.push_back({line, line.billId != previous});
            previous = line.billId;
        }
        // More pages exist exactly when the statement returns a next cursor.
        out.more = page->next.has_value();
        return out;
    });
    // Loads the first page at once, so that rowCount below reflects it.
    m_linesModel->fetchMore();
    // The empty-state text is shown when the first page brings no lines.
    m_linesArea->setCurrentIndex(m_linesModel->rowCount() == 0 ? 0 : 1);
}

void PartyDetailsScreen::showPayments()
{
    // Payments visit every bill of the party; they are read once their tab is shown.
    if (m_paymentsVersion == m_seenVersion)
        return;
    // The version is recorded before fetching, so a failed read is not retried until the next
    // version change.
    m_paymentsVersion = m_seenVersion;
    using PaymentsModel = VectorTableModel<PartyPayment>;
    QPointer<PartyDetailsScreen> self(this);
    m_paymentsModel->setPager([self](const std::vector<PartyPayment> &held) {
        if (!self)
            return PaymentsModel::Page{};
        std::optional<PaymentCursor> after;
        // The cursor is the stored date and id of the last payment held, with a missing id sent as
        // 0.
        if (!held.empty())
            after = PaymentCursor{held.back().storedDate, held.back().payment.id.value_or(0)};
        auto page = self->statement().payments(after);
        if (!page) {
            self->showMessage(self->statement().pageError(), true);
            return PaymentsModel::Page{};
        }
        // More pages are assumed whenever the page is full. A page of exactly kPaymentsPerPage
        // rows therefore reports more, and the next fetch may come back empty.
        const bool more = static_cast<int>(page->size()) >= PartyStatement::kPaymentsPerPage;
        return PaymentsModel::Page{std::move(*page), more};
    });
    m_paymentsModel->fetchMore();
    m_paymentsArea->setCurrentIndex(m_paymentsModel->rowCount() == 0 ? 0 : 1);
    // Net paid is read from the statement separately from the pages. A failure shows an em dash in
    // both totals rather than a partial figure.
    const std::optional<double> netPaid = statement().netPaid();
    if (!netPaid) {
        showMessage(statement().pageError(), true);
        m_netPaid->setText(QStringLiteral("\u2014"));
        m_pending->setText(QStringLiteral("\u2014"));
        return;
    }
    m_netPaid->setText(rupees(*netPaid));
    // Pending is the statement total minus net paid. For example, a total of 1000 with 400 net
    // paid shows 600.
    m_pending->setText(rupees(statement().totals().total - *netPaid));
}

QString PartyDetailsScreen::summaryValue(const QString &row) const
{
    // The row is looked up by its caption. An unknown caption gives an empty string.
    const int index = static_cast<int>(m_texts.financialTitles.indexOf(row));
    return index < 0 ? QString() : m_financial[static_cast<std::size_t>(index)]->text();
}

QString PartyDetailsScreen::netPaidText() const
{
    return m_netPaid->text();
}

QString PartyDetailsScreen::pendingText() const
{
    return m_pending->text();
}

QStringList PartyDetailsScreen::recentChangeTexts() const
{
    QStringList texts;
    // Only labels named "change" are collected, so the "No changes recorded yet." placeholder is
    // skipped.
    for (int i = 0; i < m_changes->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(m_changes->itemAt(i)->widget());
            label && label->objectName() == QLatin1String("change"))
            texts << label->text();
    return texts;
}

void PartyDetailsScreen::editLine(int row)
{
    // Rows outside the loaded range are ignored.
    if (row < 0 || row >= m_linesModel->rowCount())
        return;
    const PartyBillLine &line = m_linesModel->rowAt(row).line;
    // A line id of zero or less is passed as no id.
    EditLineDialog::Line edit{line.lineId > 0 ? std::optional<std::int64_t>(line.lineId) : std::nullopt,
                              line.productName,
                              line.unitQty,
                              line.kgPerUnit,
                              line.rate,
                              line.lineTotal};
    QPointer<PartyDetailsScreen> self(this);
    // The callback reports success back to the dialog. The QPointer returns false if the screen
    // was destroyed while the dialog was open.
    auto *dialog = new EditLineDialog(this, edit, [self](std::int64_t id, double q, double kg, double price) {
        if (!self)
            return false;
        if (self->updateLine(id, q, kg, price)) {
            // A success toast appears only when the subclass supplied lineSaved text.
            if (!self->m_texts.lineSaved.isEmpty())
                self->showMessage(self->m_texts.lineSaved, false);
            return true;
        }
        // The statement stays on screen; the refusal is told in a message.
        self->showMessage(self->error().isEmpty() ? self->m_texts.lineFailed : self->error(), true);
        return false;
    });
    dialog->open();
}

void PartyDetailsScreen::editPayment(int row)
{
    // Rows outside the loaded range are ignored.
    if (row < 0 || row >= m_paymentsModel->rowCount())
        return;
    const PartyPayment &p = m_paymentsModel->rowAt(row);
    // The bill id and total come from the payment's row. The stored payment is passed so the
    // dialog edits it. Unlike addPayment, no paid amount is given.
    auto *dialog =
        new AddPaymentDialog(this,
                             {m_type == BillType::Sale ? QStringLiteral("Sale") : QStringLiteral("Purchase"),
                              p.billId, p.billTotal, std::nullopt},
                             p.payment);
    // Once the dialog is accepted, the subclass reloads, and the resulting change signal redraws
    // the screen.
    connect(dialog, &OverlayDialog::accepted, this, &PartyDetailsScreen::reload);
    dialog->open();
}

void PartyDetailsScreen::addPayment()
{
    // With no pending bills, there is nothing to pay against, so a message box is shown instead of
    // the picker.
    if (statement().totals().pendingBills == 0) {
        MessageBox::show(this, QStringLiteral("No Pending Payment"), m_texts.noPending);
        return;
    }
    QPointer<PartyDetailsScreen> self(this);
    // The picker lists bills from the current statement. Choosing one opens the payment dialog
    // with that bill's id, total and amount already paid.
    auto *picker = new InvoicePickerDialog(this, statement(), [self](const PendingBill &bill) {
        if (!self)
            return;
        auto *dialog = new AddPaymentDialog(
            self, {self->m_type == BillType::Sale ? QStringLiteral("Sale") : QStringLiteral("Purchase"),
                   bill.id, bill.total, bill.paid});
        // self is still live here, since the check above returned otherwise, so the reload
        // connection is tied to this screen's lifetime.
        connect(dialog, &OverlayDialog::accepted, self, &PartyDetailsScreen::reload);
        dialog->open();
    });
    picker->open();
}

void PartyDetailsScreen::addBill()
{
    const std::optional<Identity> party = identity();
    // Without a loaded party, there is no name to prefill, so nothing opens.
    if (!party)
        return;
    auto *dialog = new AddTransactionDialog(this, m_type == BillType::Sale, party->name);
    connect(dialog, &OverlayDialog::accepted, this, [this, dialog] {
        // The dialog's result goes to the subclass. On failure, the subclass error, when present,
        // is appended to billFailed after a space.
        if (recordBill(dialog->result()))
            showMessage(m_texts.billSaved, false);
        else
            showMessage(error().isEmpty() ? m_texts.billFailed : m_texts.billFailed + u' ' + error(), true);
    });
    dialog->open();
}

void PartyDetailsScreen::showMessage(const QString &text, bool error)
{
    // The text and kind are kept so that lastMessage and lastMessageWasError can report the latest
    // toast.
    m_lastMessage = text;
    m_lastWasError = error;
    Toast::show(this, text, error ? Toast::Kind::Error : Toast::Kind::Success);
}

void PartyDetailsScreen::leave()
{
    // Without a navigate callback, the back links do nothing.
    if (m_onNavigate)
        m_onNavigate(m_texts.listRoute);
}
