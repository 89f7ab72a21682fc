/*
 * Shows recorded transactions as a filtered, paged table with a Preview and an Edit action on each
 * row. PrintController holds all filter state, the current page and its rows. Every widget
 * forwards its change to a controller setter, and the controller's changed signal runs redraw,
 * which copies that state back into the widgets with their signals blocked. Preview asks the
 * controller for a bill and pushes a PrintPreviewPage. Edit loads the row's payments from
 * DatabaseHelper, lets the user choose one when there are several, and opens AddPaymentDialog;
 * accepting that dialog reloads the transactions.
 */
#include "views/print/print_page.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/data_table_wrapper.h"
#include "components/date_picker_dialog.h"
#include "components/empty_state_card.h"
#include "components/message_box.h"
#include "components/navigation_stack.h"
#include "components/overlay_dialog.h"
#include "components/page_header.h"
#include "components/search_field.h"
#include "components/toast.h"
#include "controllers/print_controller.h"
#include "database/database_helper.h"
#include "format/money.h"
#include "format/number_text.h"
#include "views/print/print_preview_page.h"
#include "views/shared/add_payment_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Model = VectorTableModel<TransactionSummary>;

// Indexes into m_results; the order must match the order the constructor adds pages there:
// spinner, empty card, table.
enum Results
{
    Loading,
    Empty,
    Table
};

QString wholeRupees(double value)
{
    return QStringLiteral("\u20B9") + formatFixed(std::round(value), 0);
}

// Matches the status case-insensitively, so "PAID" and "paid" colour alike; any status not listed,
// including an empty one, gets the muted colour.
QColor statusColour(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("unpaid") || s == QLatin1String("pending"))
        return AppTheme::errorStrong();
    if (s == QLatin1String("partial"))
        return AppTheme::warningText();
    if (s == QLatin1String("paid"))
        return AppTheme::success();
    return AppTheme::mutedText();
}

// One entry per table column: a header with style, width and optional flags and alignment, and a
// function that builds the cell from a TransactionSummary. Money columns go through wholeRupees,
// so fractions are not shown.
std::vector<Model::Column> columns()
{
    // A cell carrying only text; the other three parts stay empty.
    const auto text = [](QString t) { return TableCell{std::move(t), {}, {}, {}}; };
    return {
        {{QStringLiteral("Date"), CellStyle::Plain, 98},
         [=](const TransactionSummary &t) { return text(t.date.toString(QStringLiteral("yyyy-MM-dd"))); }},
        {{QStringLiteral("Type"), CellStyle::Muted, 74},
         [=](const TransactionSummary &t) { return text(t.type); }},
        {{QStringLiteral("Inv No."), CellStyle::Strong, 130},
         [=](const TransactionSummary &t) { return text(t.invoiceNumber); }},
        {{QStringLiteral("Party"), CellStyle::Plain, 140, true},
         [=](const TransactionSummary &t) { return text(t.party); }},
        {{QStringLiteral("Product"), CellStyle::Muted, 120, true},
         [=](const TransactionSummary &t) { return text(t.products); }},
        {{QStringLiteral("Qty"), CellStyle::Plain, 60, false, Qt::AlignRight},
         [=](const TransactionSummary &t) { return text(plainNumberText(t.totalQuantity)); }},
        {{QStringLiteral("Amount"), CellStyle::Plain, 84, false, Qt::AlignRight},
         [=](const TransactionSummary &t) { return text(wholeRupees(t.totalAmount)); }},
        {{QStringLiteral("Paid"), CellStyle::Plain, 84, false, Qt::AlignRight},
         [=](const TransactionSummary &t) { return text(wholeRupees(t.paidAmount)); }},
        {{QStringLiteral("Pending"), CellStyle::Plain, 84, false, Qt::AlignRight},
         [=](const TransactionSummary &t) { return text(wholeRupees(t.balanceAmount)); }},
        {{QStringLiteral("Status"), CellStyle::Pill, 92},
         [](const TransactionSummary &t) {
             // The pill takes its colour from statusColour, so the same status always gets the
             // same colour.
             return TableCell{t.paymentStatus, statusColour(t.paymentStatus), {}, {}};
         }},
        {{QStringLiteral("Actions"), CellStyle::Actions, 90},
         [](const TransactionSummary &) {
             // The actions cell has no text, only the two actions; the page's actionTriggered
             // handler tells them apart by comparing the reported name with "Preview".
             return TableCell{
                 {}, {}, {QStringLiteral("Preview|visibility"), QStringLiteral("Edit|edit")}, {}};
         }},
    };
}

// The combobox-popup: 0 rule makes the popup a plain list, so setMaxVisibleItems caps its height
// at 14 rows instead of the style's own popup.
QComboBox *combo(const QStringList &items, const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    box->setMaxVisibleItems(14);
    box->setMinimumWidth(120);
    return box;
}

// Stacks a small muted caption above the field and reparents the field into the new box, which is
// what goes into the grid.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *caption = new QLabel(label, box);
    caption->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: %1; background: transparent;")
            .arg(AppTheme::mutedText().name()));
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

// Empty or non-numeric text gives no value, so that side of the amount range stays open instead of
// becoming zero.
std::optional<double> bound(const QLineEdit *field)
{
    const NumberReading reading = readNumber(field->text());
    if (!reading.isNumber())
        return std::nullopt;
    return reading.value;
}

// Chooses which of a bill's payments to correct.
class PaymentChoiceDialog final : public OverlayDialog
{
public:
    // Builds one row per payment: its type, the amount without its sign and its date, next to an
    // Edit button.
    PaymentChoiceDialog(QWidget *anchor, const QString &invoice, const std::vector<PaymentModel> &payments,
                        std::function<void(const PaymentModel &)> onChosen)
        : OverlayDialog(anchor, QStringLiteral("Edit Payment - ") + invoice, 460, true)
    {
        setObjectName(QStringLiteral("PaymentChoiceDialog"));
        for (const PaymentModel &payment : payments) {
            auto *row = new QWidget(card());
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 6, 0, 6);
            // std::abs shows a negative amount without its minus sign.
            auto *texts = new QLabel(payment.paymentType + QStringLiteral("  \u20B9") +
                                         plainNumberText(std::abs(payment.amount)) + QLatin1Char('\n') +
                                         payment.paymentDate.toString(QStringLiteral("dd/MM/yyyy")),
                                     row);
            // Plain text, so payment fields are never read as rich text markup.
            texts->setTextFormat(Qt::PlainText);
            layout->addWidget(texts, 1);
            auto *edit = new QPushButton(QStringLiteral("Edit"), row);
            edit->setObjectName(QStringLiteral("editPayment"));
            edit->setProperty("secondary", true);
            // Each button captures its own payment by value. The dialog closes first, then
            // onChosen runs, so the next dialog does not open over this one.
            connect(edit, &QPushButton::clicked, this, [this, payment, onChosen] {
                accept();
                onChosen(payment);
            });
            layout->addWidget(edit);
            body()->addWidget(row);
        }
        connect(addButton(QStringLiteral("Close"), QStringLiteral("close"), false), &QPushButton::clicked,
                this, &OverlayDialog::reject);
    }
};

} // namespace

// Builds the page, wires every control to the controller, then starts loading. The header and
// scroll area stay fixed at the top; everything else scrolls vertically.
PrintPage::PrintPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(new PrintController(this, false))
    , m_model(new Model(columns()))
    , m_table(new DataTableWrapper(m_model))
    , m_general(nullptr)
    , m_invoice(nullptr)
    , m_error(new QLabel())
    , m_results(new QStackedWidget())
    , m_pager(new QWidget())
    , m_showing(new QLabel())
    , m_pageButtons(new QHBoxLayout())
{
    setObjectName(QStringLiteral("PrintPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(QStringLiteral("Print Receipts"), {}, this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("printScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#printScroll, QWidget#printContent { background: %1; }")
                              .arg(AppTheme::background().name()));
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("printContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(16);
    column->addWidget(new PageHeader(QStringLiteral("Print Receipts"),
                                     QStringLiteral("Generate, preview and print transaction receipts"), {},
                                     content));

    // Filters
    auto *card = new QFrame(content);
    card->setProperty("card", true);
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(20, 18, 20, 18);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    m_general = new SearchField(
        QStringLiteral("Search Invoice / Party / Product..."),
        [this](const QString &text) { m_controller->setSearchGeneral(text); }, card, 250);
    m_invoice = new SearchField(
        QStringLiteral("Search Invoice No."),
        [this](const QString &text) { m_controller->setSearchInvoice(text); }, card, 250);
    // Lets both search fields stretch within their row in a 2:1 ratio instead of keeping a fixed
    // width.
    for (SearchField *field : {m_general, m_invoice}) {
        field->setMinimumWidth(0);
        field->setMaximumWidth(QWIDGETSIZE_MAX);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    auto *searches = new QHBoxLayout();
    searches->addWidget(m_general, 2);
    searches->addWidget(m_invoice, 1);
    grid->addLayout(searches, 0, 0, 1, 4);

    m_type = combo({QStringLiteral("All"), QStringLiteral("Buyers"), QStringLiteral("Sellers")},
                   QStringLiteral("partyType"), card);
    m_date = combo({QStringLiteral("All Dates"), QStringLiteral("Today"), QStringLiteral("Yesterday"),
                    QStringLiteral("This Week"), QStringLiteral("This Month"), QStringLiteral("Last Month"),
                    QStringLiteral("This Year"), QStringLiteral("Custom Date Range")},
                   QStringLiteral("dateFilter"), card);
    // Starts with only the "All" entry; redraw fills in the party and product names once the
    // controller has loaded them.
    m_party = combo({QStringLiteral("All")}, QStringLiteral("partyFilter"), card);
    m_product = combo({QStringLiteral("All Products")}, QStringLiteral("productFilter"), card);
    grid->addWidget(labelled(QStringLiteral("Party Type"), m_type, card), 1, 0);
    grid->addWidget(labelled(QStringLiteral("Date"), m_date, card), 1, 1);
    grid->addWidget(labelled(QStringLiteral("Party"), m_party, card), 1, 2);
    grid->addWidget(labelled(QStringLiteral("Product"), m_product, card), 1, 3);

    m_status = combo({QStringLiteral("All"), QStringLiteral("Paid"), QStringLiteral("Partial"),
                      QStringLiteral("Pending"), QStringLiteral("Unpaid")},
                     QStringLiteral("statusFilter"), card);
    m_min = new QLineEdit(card);
    m_min->setObjectName(QStringLiteral("minAmount"));
    m_min->setPlaceholderText(QStringLiteral("Min Amount"));
    m_max = new QLineEdit(card);
    m_max->setObjectName(QStringLiteral("maxAmount"));
    m_max->setPlaceholderText(QStringLiteral("Max Amount"));
    grid->addWidget(labelled(QStringLiteral("Payment Status"), m_status, card), 2, 0);
    grid->addWidget(labelled(QStringLiteral("Min Amount"), m_min, card), 2, 1);
    grid->addWidget(labelled(QStringLiteral("Max Amount"), m_max, card), 2, 2);
    auto *buttons = new QHBoxLayout();
    auto *clear = new QPushButton(QStringLiteral("Clear Filters"), card);
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setProperty("secondary", true);
    auto *refresh = new QPushButton(QStringLiteral("Refresh"), card);
    refresh->setObjectName(QStringLiteral("refresh"));
    buttons->addStretch(1);
    buttons->addWidget(clear);
    buttons->addWidget(refresh);
    grid->addLayout(buttons, 2, 3, Qt::AlignBottom);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    column->addWidget(card);

    m_error->setObjectName(QStringLiteral("printError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(AppTheme::errorStrong().name()));
    m_error->hide();
    column->addWidget(m_error);

    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(32, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    m_results->addWidget(loading);
    m_results->addWidget(new EmptyStateCard(QStringLiteral("search"),
                                            QStringLiteral("No transactions found."),
                                            QStringLiteral("Try changing your filters.")));
    // Uses the controller's page size, the same value that pagerText uses to number rows.
    m_table->fitRows(PrintController::kPageSize);
    m_results->addWidget(m_table);
    column->addWidget(m_results);

    auto *pagerLayout = new QHBoxLayout(m_pager);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    m_showing->setObjectName(QStringLiteral("showing"));
    m_showing->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppTheme::mutedText().name()));
    pagerLayout->addWidget(m_showing);
    pagerLayout->addStretch(1);
    m_pageButtons->setSpacing(6);
    pagerLayout->addLayout(m_pageButtons);
    column->addWidget(m_pager);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The item text is passed to the controller as it stands, so these entries must be the names
    // the controller expects.
    connect(m_type, &QComboBox::currentTextChanged, m_controller, &PrintController::setFilterType);
    // Any date choice except the custom range goes straight to the controller. The custom range
    // opens a picker that starts from the controller's current range when both ends are set.
    connect(m_date, &QComboBox::currentTextChanged, this, [this](const QString &date) {
        if (date != QLatin1String("Custom Date Range")) {
            m_controller->setFilterDate(date);
            return;
        }
        // The picker answers later through a callback; the guard skips it if the page has been
        // destroyed by then.
        QPointer<PrintPage> self(this);
        std::optional<DatePickerDialog::Range> initial;
        if (m_controller->customStartDate() && m_controller->customEndDate())
            initial =
                DatePickerDialog::Range{*m_controller->customStartDate(), *m_controller->customEndDate()};
        DatePickerDialog::pickRange(
            this, initial,
            [self](std::optional<DatePickerDialog::Range> range) {
                if (!self)
                    return;
                // A cancelled picker keeps an existing custom range. With no range yet, it falls
                // back to "All Dates". redraw runs either way because a cancel may leave the
                // controller unchanged, and the combo must stop showing "Custom Date Range".
                if (range)
                    self->m_controller->setCustomDateRange(range->from, range->to);
                else if (!self->m_controller->customStartDate())
                    self->m_controller->setFilterDate(QStringLiteral("All Dates"));
                self->redraw();
            },
            QDate(2101, 1, 1));
    });
    // Index 0 is the "All" entry and -1 means the box is empty; both clear the party filter
    // instead of filtering on that text.
    connect(m_party, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_controller->setFilterParty(index <= 0 ? std::nullopt
                                                : std::optional<QString>(m_party->currentText()));
    });
    connect(m_product, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_controller->setFilterProduct(index <= 0 ? std::nullopt
                                                  : std::optional<QString>(m_product->currentText()));
    });
    connect(m_status, &QComboBox::currentTextChanged, m_controller, &PrintController::setFilterPaymentStatus);
    // Typing in either field resends both bounds, so the other bound is never lost.
    connect(m_min, &QLineEdit::textChanged, this, &PrintPage::applyAmounts);
    connect(m_max, &QLineEdit::textChanged, this, &PrintPage::applyAmounts);
    // Signals are blocked while the text fields are emptied, so none of them sends its cleared
    // text to the controller one at a time. clearFilters then resets everything at once, and its
    // changed signal runs redraw, which resets the combos.
    connect(clear, &QPushButton::clicked, this, [this] {
        for (QLineEdit *field :
             {static_cast<QLineEdit *>(m_general), static_cast<QLineEdit *>(m_invoice), m_min, m_max}) {
            field->blockSignals(true);
            field->clear();
            field->blockSignals(false);
        }
        m_controller->clearFilters();
    });
    // Sends the current search texts and amount bounds again without waiting for a change.
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_controller->setSearchGeneral(m_general->text());
        m_controller->setSearchInvoice(m_invoice->text());
        applyAmounts();
    });
    // Any action other than "Preview" opens payment editing.
    connect(m_table->table(), &ListTable::actionTriggered, this, [this](int row, const QString &action) {
        if (action == QLatin1String("Preview"))
            preview(row);
        else
            _editPaymentForTransaction(TransactionSummary(m_model->rowAt(row)));
    });
    // Connected before the loads below so that their first results already reach redraw.
    connect(m_controller, &ChangeNotifier::changed, this, &PrintPage::redraw);
    m_controller->_loadFilterData();
    m_controller->loadTransactions();
}

// Each bound is either a parsed number or empty; see bound.
void PrintPage::applyAmounts()
{
    m_controller->setAmountRange(bound(m_min), bound(m_max));
}

// Pulls all state from the controller into the widgets. It runs on every change, so it must not
// call back into the controller's setters.
void PrintPage::redraw()
{
    const PrintController &c = *m_controller;
    // Replaces the items only when the list has really changed, so an open popup is not rebuilt
    // needlessly. A current value that is missing from the list, or no value at all, selects index
    // 0, the "All" entry. Signals are blocked so that selecting does not send the value back to
    // the controller.
    const auto setItems = [](QComboBox *box, const QString &first, const QStringList &items,
                             const std::optional<QString> &current) {
        QStringList wanted{first};
        wanted << items;
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        box->blockSignals(true);
        if (shown != wanted) {
            box->clear();
            box->addItems(wanted);
        }
        box->setCurrentIndex(current ? std::max(0, int(wanted.indexOf(*current))) : 0);
        box->blockSignals(false);
    };
    setItems(m_party, QStringLiteral("All"), c.partyNames(), c.filterParty());
    setItems(m_product, QStringLiteral("All Products"), c.productNames(), c.filterProduct());
    // These three boxes have fixed items, so only their selected text is synced.
    for (auto [box, value] : {std::pair{m_type, c.filterType()}, std::pair{m_date, c.filterDate()},
                              std::pair{m_status, c.filterPaymentStatus()}}) {
        box->blockSignals(true);
        box->setCurrentText(value);
        box->blockSignals(false);
    }
    m_error->setText(c.errorMessage());
    m_error->setVisible(!c.errorMessage().isEmpty());
    // The spinner shows only when nothing is loaded yet; during a reload the previous rows stay
    // visible until the new ones arrive.
    if (c.isLoading() && c.transactions().empty()) {
        m_results->setCurrentIndex(Loading);
        m_pager->hide();
        return;
    }
    m_model->setRows(c.transactions());
    m_results->setCurrentIndex(c.transactions().empty() ? Empty : Table);
    m_pager->setVisible(c.totalCount() > 0);
    m_showing->setText(pagerText());
    // The pager is rebuilt from scratch on each redraw. Both the buttons and the "..." labels are
    // deleted along with their layout items.
    while (QLayoutItem *item = m_pageButtons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (c.totalCount() == 0)
        return;
    // Previous and Next are wider than the numbered pages; the current page is the only numbered
    // button without the secondary look.
    const auto button = [this](const QString &text, bool enabled, bool current,
                               std::function<void()> onClick) {
        auto *b = new QPushButton(text, m_pager);
        b->setObjectName(QStringLiteral("page"));
        b->setEnabled(enabled);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumWidth(text.size() > 3 ? 84 : 40);
        if (!current)
            b->setProperty("secondary", true);
        if (onClick)
            connect(b, &QPushButton::clicked, this, std::move(onClick));
        m_pageButtons->addWidget(b);
    };
    const int page = c.currentPage();
    const int pages = c.pageCount();
    // Disabled on page 1; it still carries a handler, but a disabled button cannot be clicked.
    button(QStringLiteral("Previous"), page > 1, false, [this, page] { m_controller->setPage(page - 1); });
    // An entry of 0 marks a gap and shows "..."; every other entry is a clickable page number.
    for (int entry : PrintController::pagerEntries(page, pages)) {
        if (entry == 0) {
            auto *dots = new QLabel(QStringLiteral("..."), m_pager);
            dots->setObjectName(QStringLiteral("pageGap"));
            m_pageButtons->addWidget(dots);
        } else {
            button(QString::number(entry), true, entry == page,
                   [this, entry] { m_controller->setPage(entry); });
        }
    }
    button(QStringLiteral("Next"), page < pages, false, [this, page] { m_controller->setPage(page + 1); });
}

// Uses 64-bit math and 1-based rows. With a page size of 8, page 3 of 19 rows gives first = 2*8+1
// = 17 and last = min(24, 19) = 19, so it shows "Showing 17–19 of 19". redraw hides the pager when
// the total is 0.
QString PrintPage::pagerText() const
{
    const std::int64_t total = m_controller->totalCount();
    const std::int64_t first =
        (m_controller->currentPage() - 1) * std::int64_t{PrintController::kPageSize} + 1;
    const std::int64_t last =
        std::min<std::int64_t>(m_controller->currentPage() * std::int64_t{PrintController::kPageSize}, total);
    return QStringLiteral("Showing %1\u2013%2 of %3").arg(first).arg(last).arg(total);
}

// Reads back the texts in layout order, buttons and gap labels alike.
QStringList PrintPage::pagerButtons() const
{
    QStringList texts;
    for (int i = 0; i < m_pageButtons->count(); ++i) {
        if (auto *b = qobject_cast<QPushButton *>(m_pageButtons->itemAt(i)->widget()))
            texts << b->text();
        else if (auto *l = qobject_cast<QLabel *>(m_pageButtons->itemAt(i)->widget()))
            texts << l->text();
    }
    return texts;
}

// Does nothing when the controller cannot build a bill for the row, or when the page is not inside
// a NavigationStack.
void PrintPage::preview(int row)
{
    const std::optional<PrintBillModel> bill = m_controller->generateBillForTransaction(m_model->rowAt(row));
    if (!bill)
        return;
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->pushScreen(new PrintPreviewPage(*bill));
}

// A failed load shows an error toast, and no payments shows a message. A single payment opens the
// editor directly; several payments open a chooser first.
void PrintPage::_editPaymentForTransaction(const TransactionSummary &summary)
{
    std::vector<PaymentModel> payments;
    try {
        payments = DatabaseHelper::instance().getPaymentsByReference(summary.type, summary.id);
    } catch (const std::exception &e) {
        Toast::show(this, QStringLiteral("Unable to load payments: ") + QString::fromUtf8(e.what()),
                    Toast::Kind::Error);
        return;
    }
    if (payments.empty()) {
        MessageBox::show(this, QStringLiteral("No Payments"),
                         QStringLiteral("No payment records found for this transaction."));
        return;
    }
    if (payments.size() == 1) {
        _openEditPaymentDialog(summary, payments.front());
        return;
    }
    // The chooser calls back later; the guard skips it if the page has been destroyed by then.
    QPointer<PrintPage> self(this);
    (new PaymentChoiceDialog(this, summary.invoiceNumber, payments,
                             [self, summary](const PaymentModel &payment) {
                                 if (self)
                                     self->_openEditPaymentDialog(summary, payment);
                             }))
        ->open();
}

// The editor gets the transaction's type, id, total and paid amount together with the payment.
// Saving reloads the transactions so the Paid, Pending and Status columns show the change.
void PrintPage::_openEditPaymentDialog(const TransactionSummary &summary, const PaymentModel &payment)
{
    auto *dialog = new AddPaymentDialog(
        this, {summary.type, summary.id, summary.totalAmount, summary.paidAmount}, payment);
    connect(dialog, &OverlayDialog::accepted, m_controller, &PrintController::loadTransactions);
    dialog->open();
}
