/*
 * Runs the new-sale and new-purchase screen, with the kind fixed by BillType and every visible
 * label taken from a per-kind text table. On first show it loads parties and products through
 * BillEntryController, switching a stacked widget between loading, failure and form pages. Lines
 * are kept in m_lines; refreshLines pushes them to the table model and reruns the totals, which
 * also rerun whenever the order discount or paid field changes. save validates the form, builds a
 * BillHeader, hands it with the lines to the controller, and on success navigates to the sales or
 * purchases list.
 */
#include "views/shared/new_bill_screen.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/data_table_wrapper.h"
#include "components/date_picker_dialog.h"
#include "components/input_field.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "controllers/bill_entry_controller.h"
#include "core/clock.h"
#include "core/routes.h"
#include "format/date_text.h"
#include "format/money.h"
#include "format/number_text.h"
#include "views/shared/entry_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using entry_widgets::rupees;

namespace {

// These values are the indexes of m_pages, so they must match the order in which the constructor
// adds the loading, failure and scroll pages.
enum Page
{
    Loading,
    Failed,
    Content
};

// One set of labels per bill kind; the braced lists in textsFor fill these fields by position, so
// entries there must follow this order.
struct Texts
{
    QString header, title, subtitle, back, partyLabel, partyRequired, invoiceLabel, dateLabel, linesHeading,
        rateLabel, rateColumn, noLines, notesLabel, notesHint, totalLabel, paidLabel, balanceLabel, saveLabel,
        noParty, noLinesToSave, badRate, list;
};

// Both tables are built once, on the first call, and returned by reference for the life of the
// program.
const Texts &textsFor(bool sale)
{
    static const Texts saleTexts{
        QStringLiteral("New Sales Invoice"),
        QStringLiteral("Create Sales Invoice"),
        QStringLiteral("Enter invoice line items, calculate totals, and record customer receipt"),
        QStringLiteral("Back to Sales"),
        QStringLiteral("Customer / Party *"),
        QStringLiteral("Customer required"),
        QStringLiteral("Invoice Number"),
        QStringLiteral("Invoice Date"),
        QStringLiteral("Add Line Items"),
        QStringLiteral("Rate (\u20B9) *"),
        QStringLiteral("Selling Rate"),
        QStringLiteral("No products added yet. Select available stock and click \"+ Add Item\""),
        QStringLiteral("Notes & Terms"),
        QStringLiteral("Enter sale terms, delivery remarks or payment instructions..."),
        QStringLiteral("Total Payable:"),
        QStringLiteral("Amount Received (\u20B9):"),
        QStringLiteral("Pending Balance (\u20B9):"),
        QStringLiteral("Record & Finalize Sale"),
        QStringLiteral("Please select a customer"),
        QStringLiteral("Please add at least one line item to the sale"),
        QStringLiteral("Please enter a valid selling rate"),
        routes::sales,
    };
    static const Texts purchaseTexts{
        QStringLiteral("New Purchase Bill"),
        QStringLiteral("Create Purchase Bill"),
        QStringLiteral("Enter supplier goods receipt, calculate procurement costs, and disburse payment"),
        QStringLiteral("Back to Purchases"),
        QStringLiteral("Supplier / Farmer *"),
        QStringLiteral("Supplier required"),
        QStringLiteral("Invoice / Bill Number"),
        QStringLiteral("Purchase Date"),
        QStringLiteral("Add Inward Items"),
        QStringLiteral("Purchase Rate (\u20B9) *"),
        QStringLiteral("Purchase Rate"),
        QStringLiteral("No products added yet. Select a product and click \"+ Add Item\""),
        QStringLiteral("Notes / Delivery Terms"),
        QStringLiteral("Enter purchase invoice remarks, transport details, or terms..."),
        QStringLiteral("Total Bill Amount:"),
        QStringLiteral("Disbursed Amount (\u20B9):"),
        QStringLiteral("Pending Payables (\u20B9):"),
        QStringLiteral("Record & Save Purchase"),
        QStringLiteral("Please select a supplier / vendor"),
        QStringLiteral("Please add at least one line item to this purchase order"),
        QStringLiteral("Please enter a valid purchase rate"),
        routes::purchases,
    };
    return sale ? saleTexts : purchaseTexts;
}

QLabel *muted(const QString &text, QWidget *parent = nullptr)
{
    return entry_widgets::text(text, 13, 500, AppTheme::mutedText(), parent);
}

QComboBox *combo(const QString &name)
{
    auto *box = new QComboBox();
    box->setObjectName(name);
    // combobox-popup: 0 makes the popup a plain scrolling list, so long party or product lists do
    // not fill the screen.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    return box;
}

QLineEdit *numberEdit(const QString &name, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// A party named "Mill" with phone "555" is listed as "Mill (555)"; with no phone, only the name
// and a space remain.
QString partyEntry(const PartyRow &party)
{
    return party.name + QLatin1Char(' ') +
           (party.phone ? QLatin1Char('(') + *party.phone + QLatin1Char(')') : QString());
}

// A field read for the live totals: anything that is not a number counts as 0.
double lenient(const QString &text)
{
    const NumberReading reading = readNumber(text);
    return reading.isNumber() ? reading.value : 0.0;
}

} // namespace

// The fixed unit list; selectProduct appends a product's own unit when it is not among these.
const QStringList &NewBillScreen::unitChoices()
{
    static const QStringList units = {QStringLiteral("PCS"), QStringLiteral("PIECE"), QStringLiteral("KG"),
                                      QStringLiteral("BOX"), QStringLiteral("CRATE"), QStringLiteral("TON"),
                                      QStringLiteral("BAG"), QStringLiteral("GRAM"),  QStringLiteral("LTR"),
                                      QStringLiteral("MTR"), QStringLiteral("OTHER")};
    return units;
}

// The bill date starts as the current local date and time; a date picked later is set at midnight.
NewBillScreen::NewBillScreen(BillType type, Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_onNavigate(std::move(onNavigate))
    , m_controller(new BillEntryController(type, this))
    , m_pages(new QStackedWidget(this))
    , m_date(nowLocal())
{
    const Texts &t = textsFor(isSale());
    setObjectName(isSale() ? QStringLiteral("NewSaleScreen") : QStringLiteral("NewPurchaseScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The background rule is scoped to this widget's object name so it does not cascade into the
    // child widgets.
    setStyleSheet(
        QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName(), AppTheme::background().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(t.header, {}, this));
    outer->addWidget(m_pages, 1);

    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(36, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    // Added first, matching Page::Loading.
    m_pages->addWidget(loading);

    auto *failed = new QWidget();
    auto *failedLayout = new QVBoxLayout(failed);
    m_loadError = entry_widgets::text({}, 15, 600, AppTheme::errorStrong(), failed);
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    auto *retry = new QPushButton(QStringLiteral("Retry"), failed);
    retry->setObjectName(QStringLiteral("retry"));
    // Retry reruns the whole load, not only the step that failed.
    connect(retry, &QPushButton::clicked, this, &NewBillScreen::load);
    failedLayout->addStretch(1);
    failedLayout->addWidget(m_loadError);
    failedLayout->addWidget(retry, 0, Qt::AlignHCenter);
    failedLayout->addStretch(2);
    // Added second, matching Page::Failed.
    m_pages->addWidget(failed);

    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("billScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#billScroll, QWidget#billContent { background: %1; }")
                              .arg(AppTheme::background().name()));
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("billContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 24);
    column->setSpacing(16);

    auto *back = entry_widgets::backLink(t.back, content);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QPushButton::clicked, this, &NewBillScreen::leave);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(new PageHeader(t.title, t.subtitle, {}, content));

    // Party, number and date.
    auto *head = entry_widgets::card(content);
    auto *headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(20, 16, 20, 16);
    headLayout->setSpacing(16);
    m_party = combo(QStringLiteral("party"));
    m_partyField = new InputField(t.partyLabel, m_party, {}, head);
    m_invoice = new QLineEdit();
    m_invoice->setObjectName(QStringLiteral("invoiceNumber"));
    m_invoiceField = new InputField(t.invoiceLabel, m_invoice, {}, head);
    m_dateButton = new QPushButton();
    m_dateButton->setObjectName(QStringLiteral("billDate"));
    m_dateButton->setProperty("secondary", true);
    m_dateButton->setCursor(Qt::PointingHandCursor);
    m_dateButton->setIcon(material_icon::icon(QStringLiteral("calendar_today"), AppTheme::primary(), 18));
    m_dateButton->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    // The picker may answer after the screen has been destroyed, hence the QPointer; an empty
    // answer means the picker was dismissed, and the date is left as it was.
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        QPointer<NewBillScreen> self(this);
        DatePickerDialog::pickDate(this, m_date.date(), [self](std::optional<QDate> picked) {
            if (self && picked)
                self->setBillDate(QDateTime(*picked, QTime(0, 0)));
        });
    });
    headLayout->addWidget(m_partyField, 2, Qt::AlignTop);
    headLayout->addWidget(m_invoiceField, 1, Qt::AlignTop);
    headLayout->addWidget(new InputField(t.dateLabel, m_dateButton, {}, head), 1, Qt::AlignTop);
    column->addWidget(head);

    // Line entry and the lines.
    auto *linesCard = entry_widgets::card(content);
    auto *linesLayout = new QVBoxLayout(linesCard);
    linesLayout->setContentsMargins(20, 16, 20, 16);
    linesLayout->setSpacing(12);
    auto *headingRow = new QHBoxLayout();
    headingRow->addWidget(entry_widgets::text(t.linesHeading, 16, 700, {}, linesCard));
    // Only sales show a stock chip. For purchases it is not created here, and selectProduct does
    // its chip step only when the chip exists.
    if (isSale()) {
        m_stockChip = new QLabel(linesCard);
        m_stockChip->setObjectName(QStringLiteral("stockChip"));
        headingRow->addSpacing(12);
        headingRow->addWidget(m_stockChip);
    }
    headingRow->addStretch(1);
    linesLayout->addLayout(headingRow);

    auto *entry = new QHBoxLayout();
    entry->setSpacing(12);
    m_product = combo(QStringLiteral("product"));
    // The entry fields start at quantity 1, rate 0.00 and discount 0, and addItem puts quantity
    // and discount back to these after each line.
    m_quantity = numberEdit(QStringLiteral("quantity"), QStringLiteral("1"));
    m_unit = combo(QStringLiteral("unit"));
    m_rate = numberEdit(QStringLiteral("rate"), QStringLiteral("0.00"));
    m_discount = numberEdit(QStringLiteral("discount"), QStringLiteral("0"));
    auto *add = new QPushButton(QStringLiteral("Add Item"), linesCard);
    add->setObjectName(QStringLiteral("addItem"));
    add->setIcon(material_icon::icon(QStringLiteral("add"), Qt::white, 18));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] { addItem(); });
    // fill blocks this signal while it rebuilds the list and then calls selectProduct once itself.
    connect(m_product, &QComboBox::currentIndexChanged, this, &NewBillScreen::selectProduct);
    entry->addWidget(new InputField(QStringLiteral("Product Item *"), m_product, {}, linesCard), 3);
    entry->addWidget(new InputField(QStringLiteral("Quantity *"), m_quantity, {}, linesCard), 1);
    entry->addWidget(new InputField(QStringLiteral("Unit"), m_unit, {}, linesCard), 1);
    entry->addWidget(new InputField(t.rateLabel, m_rate, {}, linesCard), 1);
    entry->addWidget(new InputField(QStringLiteral("Discount (\u20B9)"), m_discount, {}, linesCard), 1);
    entry->addWidget(add, 0, Qt::AlignBottom);
    linesLayout->addLayout(entry);

    using Model = VectorTableModel<BillLineDraft>;
    const auto cell = [](QString text) { return TableCell{std::move(text), {}, {}, {}}; };
    m_model = new Model({
        {{QStringLiteral("Product Item"), CellStyle::Strong, 200, true},
         [=](const BillLineDraft &l) { return cell(l.productName); }},
        {{QStringLiteral("Quantity"), CellStyle::Plain, 100, false, Qt::AlignRight},
         [=](const BillLineDraft &l) { return cell(plainNumberText(l.quantity)); }},
        {{QStringLiteral("Unit"), CellStyle::Muted, 80},
         [=](const BillLineDraft &l) { return cell(l.unit); }},
        {{t.rateColumn, CellStyle::Plain, 120, false, Qt::AlignRight},
         [=](const BillLineDraft &l) { return cell(rupees(l.rate)); }},
        {{QStringLiteral("Discount"), CellStyle::Plain, 110, false, Qt::AlignRight},
         [=](const BillLineDraft &l) { return cell(rupees(l.discount)); }},
        {{QStringLiteral("Total (\u20B9)"), CellStyle::Strong, 130, false, Qt::AlignRight},
         [=](const BillLineDraft &l) { return cell(rupees(l.total())); }},
        {{QStringLiteral("Action"), CellStyle::Actions, 90},
         [](const BillLineDraft &) {
             return TableCell{{}, {}, {QStringLiteral("Remove|delete")}, {AppTheme::error()}};
         }},
    });
    m_table = new DataTableWrapper(m_model);
    m_table->setObjectName(QStringLiteral("lines"));
    m_table->fitRows(8);
    connect(m_table->table(), &ListTable::actionTriggered, this,
            [this](int row, const QString &) { removeLine(m_model->sourceRow(row)); });
    auto *noLines = muted(t.noLines);
    noLines->setObjectName(QStringLiteral("noLines"));
    noLines->setAlignment(Qt::AlignCenter);
    noLines->setMinimumHeight(90);
    // Page 0 is the "no products added" message and page 1 the table; refreshLines chooses between
    // them.
    m_linesArea = new QStackedWidget(linesCard);
    m_linesArea->addWidget(noLines);
    m_linesArea->addWidget(m_table);
    linesLayout->addWidget(m_linesArea);
    column->addWidget(linesCard);

    // Notes, and the summary with the payment.
    auto *foot = new QHBoxLayout();
    foot->setSpacing(16);
    auto *notesCard = entry_widgets::card(content);
    auto *notesLayout = new QVBoxLayout(notesCard);
    notesLayout->setContentsMargins(20, 16, 20, 16);
    m_notes = new QPlainTextEdit();
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(t.notesHint);
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(110);
    notesLayout->addWidget(new InputField(t.notesLabel, m_notes, {}, notesCard));
    notesLayout->addStretch(1);
    foot->addWidget(notesCard, 1);

    auto *summaryCard = entry_widgets::card(content);
    auto *summary = new QGridLayout(summaryCard);
    summary->setContentsMargins(20, 16, 20, 16);
    summary->setHorizontalSpacing(16);
    summary->setVerticalSpacing(10);
    m_orderDiscount = numberEdit(QStringLiteral("orderDiscount"), QStringLiteral("0"));
    m_paid = numberEdit(QStringLiteral("paid"), QStringLiteral("0"));
    m_method = combo(QStringLiteral("method"));
    m_method->addItems({QStringLiteral("Cash"), QStringLiteral("Bank Transfer"),
                        QStringLiteral("UPI / Online"), QStringLiteral("Cheque")});
    // Both fields rerun the summary on every keystroke, read leniently by totals().
    for (QLineEdit *edit : {m_orderDiscount, m_paid}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(160);
        connect(edit, &QLineEdit::textChanged, this, &NewBillScreen::refreshTotals);
    }
    m_orderDiscountField = new InputField({}, m_orderDiscount, {}, summaryCard);
    m_paidField = new InputField({}, m_paid, {}, summaryCard);
    // Each call appends to m_summary, so the calls below fill index 0 with the subtotal, 1 with
    // the total and 2 with the balance, which refreshTotals and summaryText depend on; reordering
    // them changes which label shows which sum.
    const auto value = [&](const QString &name) {
        auto *v = entry_widgets::text({}, 15, 700, {}, summaryCard);
        v->setObjectName(name);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_summary.push_back(v);
        return v;
    };
    int row = 0;
    summary->addWidget(muted(QStringLiteral("Subtotal:")), row, 0);
    summary->addWidget(value(QStringLiteral("subtotal")), row++, 1);
    summary->addWidget(muted(QStringLiteral("Order Discount (\u20B9):")), row, 0);
    summary->addWidget(m_orderDiscountField, row++, 1, Qt::AlignRight);
    summary->addWidget(muted(t.totalLabel), row, 0);
    summary->addWidget(value(QStringLiteral("total")), row++, 1);
    summary->addWidget(muted(t.paidLabel), row, 0);
    summary->addWidget(m_paidField, row++, 1, Qt::AlignRight);
    summary->addWidget(muted(t.balanceLabel), row, 0);
    summary->addWidget(value(QStringLiteral("balance")), row++, 1);
    summary->addWidget(muted(QStringLiteral("Payment Method:")), row, 0);
    summary->addWidget(m_method, row++, 1, Qt::AlignRight);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), summaryCard);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("secondary", true);
    connect(m_cancel, &QPushButton::clicked, this, &NewBillScreen::leave);
    // "&" in a button's text marks a shortcut; the button shows it as written.
    m_save =
        new QPushButton(QString(t.saveLabel).replace(QLatin1Char('&'), QLatin1String("&&")), summaryCard);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // The spinner stays hidden until setSaving(true).
    m_saveSpinner = new BusySpinner(20, AppTheme::primary(), summaryCard);
    m_saveSpinner->hide();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_saveSpinner);
    buttons->addWidget(m_save);
    summary->addLayout(buttons, row, 0, 1, 2);
    foot->addWidget(summaryCard, 1);
    column->addLayout(foot);
    column->addStretch(1);

    scroll->setWidget(content);
    // Added third, matching Page::Content.
    m_pages->addWidget(scroll);
    // The screen starts on the spinner; data is loaded only when it is first shown.
    m_pages->setCurrentIndex(Loading);
    // Fills the summary, the empty-lines page and the date button text before any data has loaded.
    refreshTotals();
    refreshLines();
    setBillDate(m_date);
}

// Loads only on the first show, so hiding and showing the screen again keeps whatever has been
// entered; after a failure, Retry calls load directly.
void NewBillScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    load();
}

void NewBillScreen::load()
{
    m_pages->setCurrentIndex(Loading);
    // The controller's error is read right after this call, so this code relies on load having
    // finished when it returns.
    m_controller->load();
    if (!m_controller->error().isEmpty()) {
        m_loadError->setText(m_controller->error());
        m_pages->setCurrentIndex(Failed);
        showMessage(m_controller->error(), Toast::Kind::Error);
        return;
    }
    // The form is filled before it is made visible.
    fill();
    m_pages->setCurrentIndex(Content);
}

// Signals are blocked while the lists are rebuilt, so clearing and adding items does not fire
// selectProduct once per product. Each item carries the party or product id as its data, which
// save and addItem read back.
void NewBillScreen::fill()
{
    m_party->blockSignals(true);
    m_party->clear();
    for (const PartyRow &party : m_controller->parties())
        m_party->addItem(partyEntry(party), QVariant::fromValue(party.id));
    m_party->blockSignals(false);

    m_product->blockSignals(true);
    m_product->clear();
    for (const ProductRow &product : m_controller->products()) {
        // Sale entries show the current stock next to the name, as in "Rice (Stock: 40 KG)";
        // purchase entries show the name only.
        const QString entry =
            isSale()
                ? QStringLiteral("%1 (Stock: %2 %3)")
                      .arg(product.name, plainNumberText(m_controller->stockOf(product.id)), product.unit)
                : product.name;
        m_product->addItem(entry, QVariant::fromValue(product.id));
    }
    m_product->blockSignals(false);
    // A suggested number is filled in only when the field is empty, so a number already typed
    // survives a later load.
    if (m_invoice->text().isEmpty())
        m_invoice->setText(m_controller->suggestInvoiceNumber());
    // Selects the first product, or no product when the list is empty.
    selectProduct(m_product->count() > 0 ? 0 : -1);
}

// The index is set with signals blocked, so a direct call from fill does not come back in through
// currentIndexChanged.
void NewBillScreen::selectProduct(int index)
{
    if (m_product->currentIndex() != index) {
        m_product->blockSignals(true);
        m_product->setCurrentIndex(index);
        m_product->blockSignals(false);
    }
    const ProductRow *product =
        index < 0 ? nullptr : m_controller->product(m_product->itemData(index).toLongLong());
    // A product unit of "box" is shown as "BOX", taken from the fixed list. A unit of "sack" is
    // not in that list, so "SACK" is appended. With no product, or an empty unit, "KG" is used.
    const QString unit = product && !product->unit.isEmpty() ? product->unit.toUpper() : QStringLiteral("KG");
    // The unit list is rebuilt on every selection, so a unit appended for an earlier product is
    // dropped.
    m_unit->clear();
    m_unit->addItems(unitChoices());
    if (!unitChoices().contains(unit))
        m_unit->addItem(unit);
    m_unit->setCurrentText(unit);
    // Sales take the product's default selling price and purchases reset the rate to 0.00; with no
    // product selected, the rate is left as it was.
    if (product)
        m_rate->setText(isSale() ? formatFixed(product->defaultSellingPrice, 2) : QStringLiteral("0.00"));
    if (!m_stockChip)
        return;
    m_stockChip->setVisible(product != nullptr);
    if (!product)
        return;
    const double stock = m_controller->stockOf(product->id);
    // Stock of 0 or less counts as out of stock and shows the warning sign in error colours;
    // anything above 0 shows a tick in success colours.
    const bool inStock = stock > 0;
    m_stockChip->setText(QStringLiteral("%1 Available Stock: %2 %3")
                             .arg(inStock ? QStringLiteral("\u2714") : QStringLiteral("\u26A0"),
                                  plainNumberText(stock), unit));
    m_stockChip->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: %1; background: %2; border-radius: 10px;"
                       " padding: 3px 10px;")
            .arg((inStock ? AppTheme::success() : AppTheme::errorStrong()).name(),
                 (inStock ? AppTheme::color(AppTheme::kSuccessSoft) : AppTheme::errorSoft()).name()));
}

// Checks in order: a product is selected, the quantity is above 0, the rate is 0 or more, the
// discount is 0 or more, and, for sales only, stock covers the request. The first failure shows
// its message and adds nothing.
bool NewBillScreen::addItem()
{
    const Texts &t = textsFor(isSale());
    const int index = m_product->currentIndex();
    const ProductRow *product =
        index < 0 ? nullptr : m_controller->product(m_product->itemData(index).toLongLong());
    if (!product) {
        showMessage(QStringLiteral("Please select a valid product first"), Toast::Kind::Warning);
        return false;
    }
    const entry_widgets::Reading quantity = entry_widgets::readField(m_quantity->text(), 0.0);
    // With minimum 0, readField accepts 0 and refuses an empty field, so the "greater than 0" test
    // is what turns away a quantity of zero.
    if (!quantity.ok || !(quantity.value > 0)) {
        showMessage(QStringLiteral("Please enter a valid positive quantity"), Toast::Kind::Warning);
        return false;
    }
    // A rate of 0 is accepted, but an empty rate field is refused because no emptyIs value is
    // given.
    const entry_widgets::Reading rate = entry_widgets::readField(m_rate->text(), 0.0);
    if (!rate.ok) {
        showMessage(t.badRate, Toast::Kind::Warning);
        return false;
    }
    // An empty discount is none; a negative or unreadable one is not taken as none.
    const entry_widgets::Reading discount = entry_widgets::readField(m_discount->text(), 0.0, 0.0);
    if (!discount.ok) {
        showMessage(QStringLiteral("Please enter a valid discount of 0 or more"), Toast::Kind::Warning);
        return false;
    }
    if (isSale()) {
        // Counts what this bill already takes of the product. For example, with stock 10 and a
        // line of 6 already added, asking for 5 gives 11 and is refused. Purchases skip this
        // check.
        double requested = quantity.value;
        for (const BillLineDraft &line : m_lines)
            if (line.productId == product->id)
                requested += line.quantity;
        const double stock = m_controller->stockOf(product->id);
        if (requested > stock) {
            showMessage(QStringLiteral("Insufficient stock! Available: %1, Requested: %2")
                            .arg(plainNumberText(stock), plainNumberText(requested)),
                        Toast::Kind::Error);
            return false;
        }
    }
    m_lines.push_back({product->id, product->name, quantity.value, m_unit->currentText().toUpper(),
                       rate.value, discount.value});
    // Product, unit and rate stay as they are, ready for another line of the same item.
    m_quantity->setText(QStringLiteral("1"));
    m_discount->setText(QStringLiteral("0"));
    refreshLines();
    return true;
}

void NewBillScreen::removeLine(int row)
{
    // Ignores rows outside m_lines.
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    m_lines.erase(m_lines.begin() + row);
    refreshLines();
}

void NewBillScreen::refreshLines()
{
    // The model is given the whole vector again on every change, and the totals are rerun after
    // it.
    m_model->setRows(m_lines);
    m_linesArea->setCurrentIndex(m_lines.empty() ? 0 : 1);
    refreshTotals();
}

BillTotals NewBillScreen::totals() const
{
    // Uses the lenient readings, so unreadable discount or paid text counts as 0 in the live
    // summary.
    return billTotals(m_lines, lenient(m_orderDiscount->text()), lenient(m_paid->text()));
}

QString NewBillScreen::summaryText(int row) const
{
    // Index 0 is the subtotal, 1 the total and 2 the balance, following the order of the value()
    // calls in the constructor.
    return m_summary.at(static_cast<std::size_t>(row))->text();
}

void NewBillScreen::refreshTotals()
{
    const BillTotals sums = totals();
    m_summary[0]->setText(rupees(sums.subtotal));
    m_summary[1]->setText(rupees(sums.total));
    m_summary[2]->setText(rupees(sums.balance));
    // A balance above 0, still owed, is shown in the warning colour; 0 or below is shown in the
    // success colour.
    m_summary[2]->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: 700; background: transparent; border: none; color: %1;")
            .arg((sums.balance > 0 ? AppTheme::color(AppTheme::kWarningText) : AppTheme::success()).name()));
}

void NewBillScreen::setBillDate(const QDateTime &date)
{
    m_date = date;
    // Keeps the full date and time for the bill but shows only the day on the button.
    m_dateButton->setText(date_text::format(date.date(), QStringLiteral("yyyy-MM-dd")));
}

bool NewBillScreen::save()
{
    // Refuses while a save is running and after one has succeeded, so a second click cannot record
    // the bill twice.
    if (m_saving || m_saved)
        return false;
    const Texts &t = textsFor(isSale());
    const int partyIndex = m_party->currentIndex();
    // The party problem is set or cleared on every attempt, so fixing the party removes an earlier
    // message.
    m_partyField->setProblem(partyIndex < 0 ? t.partyRequired : QString());
    if (partyIndex < 0) {
        showMessage(t.noParty, Toast::Kind::Warning);
        return false;
    }
    if (m_lines.empty()) {
        showMessage(t.noLinesToSave, Toast::Kind::Warning);
        return false;
    }
    // The ledger takes any real; a negative, infinite or unreadable amount is put right here instead.
    const entry_widgets::Reading orderDiscount = entry_widgets::readField(m_orderDiscount->text(), 0.0, 0.0);
    m_orderDiscountField->setProblem(orderDiscount.ok ? QString() : QStringLiteral("Enter 0 or more"));
    if (!orderDiscount.ok) {
        showMessage(QStringLiteral("Please enter a valid order discount of 0 or more"), Toast::Kind::Warning);
        return false;
    }
    const entry_widgets::Reading paid = entry_widgets::readField(m_paid->text(), 0.0, 0.0);
    m_paidField->setProblem(paid.ok ? QString() : QStringLiteral("Enter 0 or more"));
    if (!paid.ok) {
        showMessage(QStringLiteral("Please enter a valid paid amount of 0 or more"), Toast::Kind::Warning);
        return false;
    }

    // Disables Save and Cancel and shows the spinner until the controller answers.
    setSaving(true);
    BillHeader header;
    header.partyId = m_party->itemData(partyIndex).toLongLong();
    header.invoiceNumber = m_invoice->text();
    header.date = m_date;
    header.orderDiscount = orderDiscount.value;
    header.paid = paid.value;
    header.paymentMethod = m_method->currentText();
    header.notes = m_notes->toPlainText();
    const BillEntryController::SaveOutcome outcome = m_controller->save(header, m_lines);
    // Refused means the invoice number is already taken, shown under the invoice field and as a
    // warning. Any other failure clears that field message and is shown as an error. In both cases
    // the form stays editable.
    if (outcome.status != BillEntryController::SaveOutcome::Status::Saved) {
        setSaving(false);
        m_invoiceField->setProblem(outcome.status == BillEntryController::SaveOutcome::Status::Refused
                                       ? (isSale() ? QStringLiteral("Already used by another sale")
                                                   : QStringLiteral("Already used by another purchase"))
                                       : QString());
        showMessage(outcome.message, outcome.status == BillEntryController::SaveOutcome::Status::Refused
                                         ? Toast::Kind::Warning
                                         : Toast::Kind::Error);
        return false;
    }
    // Marked as saved before navigating, so the screen refuses any later save even if it stays
    // alive.
    m_saved = true;
    m_invoiceField->setProblem({});
    // The message names the number the bill was stored under (the field's, unless it was empty or
    // stepped on past a number taken meanwhile).
    showMessage(isSale() ? QStringLiteral("Sale %1 recorded successfully!").arg(outcome.invoiceNumber)
                         : QStringLiteral("Purchase %1 saved successfully!").arg(outcome.invoiceNumber),
                Toast::Kind::Success);
    if (m_onNavigate)
        m_onNavigate(t.list);
    return true;
}

// The buttons and the spinner always follow m_saving together.
void NewBillScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_saveSpinner->setVisible(saving);
}

void NewBillScreen::showMessage(const QString &text, Toast::Kind kind)
{
    // The last message and its kind are kept in m_lastMessage and m_lastKind as well as shown.
    m_lastMessage = text;
    m_lastKind = kind;
    Toast::show(this, text, kind);
}

// Goes back to the list without saving and without asking, so any entered lines are left behind.
void NewBillScreen::leave()
{
    if (m_onNavigate)
        m_onNavigate(textsFor(isSale()).list);
}
