/*
 * Dialog that builds a sale or purchase from product lines, a date and a paid amount, and leaves
 * the outcome in m_result when it accepts. Products load through BillEntryController, whose
 * changed signal drives showProducts, which switches the stacked entry area between a spinner, a
 * no-products message and the entry row. addLine validates the entry row and appends to m_lines;
 * editLine moves a line back into the row and removeLine drops it; each ends in refresh, which
 * redraws the table and totals. save checks the lines, the paid amount and, for a sale, current
 * stock, then fills m_result and accepts.
 */
#include "views/shared/add_transaction_dialog.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/data_table_wrapper.h"
#include "components/date_picker_dialog.h"
#include "components/input_field.h"
#include "components/toast.h"
#include "controllers/bill_entry_controller.h"
#include "format/date_text.h"
#include "format/money.h"
#include "format/number_text.h"
#include "views/shared/entry_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// The values equal the indices of the items refreshDates adds, so a combo index is compared with
// them directly.
enum DateChoice
{
    Today,
    Yesterday,
    Tomorrow,
    Custom
};

// An editable box offers presets but takes any typed value; index -1 starts it empty.
QComboBox *quickChoices(const QString &name, const QStringList &choices)
{
    auto *box = new QComboBox();
    box->setObjectName(name);
    box->setEditable(true);
    box->addItems(choices);
    box->setCurrentIndex(-1);
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    return box;
}

QString plainRupees(double value)
{
    return QStringLiteral("\u20B9") + plainNumberText(value);
}

} // namespace

AddTransactionDialog::AddTransactionDialog(QWidget *anchor, bool sale, const QString &partyName)
    : OverlayDialog(anchor,
                    sale ? QStringLiteral("Add Sale to ") + partyName
                         : QStringLiteral("Add Purchase from ") + partyName,
                    800, true)
    , m_sale(sale)
    , m_controller(new BillEntryController(sale ? BillType::Sale : BillType::Purchase, this))
    , m_entry(new QStackedWidget())
    , m_date(QDate::currentDate())
{
    setObjectName(QStringLiteral("AddTransactionDialog"));
    setMaximumHeightShare(0.95);

    auto *dateRow = new QHBoxLayout();
    dateRow->addStretch(1);
    dateRow->addWidget(entry_widgets::text(QStringLiteral("Date: "), 13, 600, AppTheme::mutedText()));
    m_dateChoice = new QComboBox();
    m_dateChoice->setObjectName(QStringLiteral("date"));
    m_dateChoice->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_dateChoice->setMinimumWidth(220);
    dateRow->addWidget(m_dateChoice);
    body()->addLayout(dateRow);
    body()->addSpacing(12);
    // The box is still empty here, so refreshDates selects Today.
    refreshDates();
    connect(m_dateChoice, &QComboBox::activated, this, [this](int index) {
        // For a fixed choice the date is recomputed from the current day, e.g. Yesterday is today
        // minus one day.
        if (index != Custom) {
            m_lastChoice = index;
            m_date = QDate::currentDate().addDays(index == Yesterday ? -1 : index == Tomorrow ? 1 : 0);
            return;
        }
        // Cancelling the picker keeps the previous choice.
        m_dateChoice->setCurrentIndex(m_lastChoice);
        QPointer<AddTransactionDialog> self(this);
        DatePickerDialog::pickDate(this, m_custom.value_or(QDate::currentDate()),
                                   [self](std::optional<QDate> picked) {
                                       if (self && picked)
                                           self->setCustomDate(*picked);
                                   });
    });

    // Loading, no products, or the entry row.
    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(28, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    m_noProducts = entry_widgets::text(QStringLiteral("No products available. Please add products first."),
                                       14, 600, AppTheme::errorStrong());
    m_noProducts->setObjectName(QStringLiteral("noProducts"));
    auto *row = new QWidget();
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    m_product = new QComboBox();
    m_product->setObjectName(QStringLiteral("product"));
    m_product->setPlaceholderText(QStringLiteral("Choose a product"));
    m_product->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_units =
        quickChoices(QStringLiteral("units"),
                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                      QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("25"),
                      QStringLiteral("50"), QStringLiteral("100")});
    m_perUnit = quickChoices(QStringLiteral("perUnit"),
                             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"),
                              QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                              QStringLiteral("25"), QStringLiteral("50")});
    m_price = new QLineEdit();
    m_price->setObjectName(QStringLiteral("price"));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_perUnitField = new InputField(QStringLiteral("UNIT"), m_perUnit, {}, row);
    m_priceField = new InputField(QStringLiteral("Price/UNIT"), m_price, {}, row);
    auto *add = new QPushButton(QStringLiteral("Add"), row);
    add->setObjectName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { addLine(); });
    connect(m_product, &QComboBox::currentIndexChanged, this, &AddTransactionDialog::productChosen);
    rowLayout->addWidget(new InputField(QStringLiteral("Select Product"), m_product, {}, row), 3);
    rowLayout->addWidget(new InputField(QStringLiteral("Qty"), m_units, {}, row), 1);
    rowLayout->addWidget(m_perUnitField, 1);
    rowLayout->addWidget(m_priceField, 1);
    rowLayout->addWidget(add, 0, Qt::AlignBottom);
    // Page order matters: showProducts shows 0 while loading, 1 for no products and 2 for the
    // entry row.
    m_entry->addWidget(loading);
    m_entry->addWidget(m_noProducts);
    m_entry->addWidget(row);
    // A fixed height keeps the area the same size whichever page is shown.
    m_entry->setFixedHeight(78);
    body()->addWidget(m_entry);
    body()->addSpacing(12);

    using Model = VectorTableModel<TransactionItemDraft>;
    const auto cell = [](QString text) { return TableCell{std::move(text), {}, {}, {}}; };
    m_model = new Model({
        {{QStringLiteral("Product"), CellStyle::Strong, 150, true},
         [=](const TransactionItemDraft &d) { return cell(d.productName); }},
        {{QStringLiteral("Qty"), CellStyle::Plain, 60, false, Qt::AlignRight},
         [=](const TransactionItemDraft &d) { return cell(plainNumberText(d.units)); }},
        {{QStringLiteral("Unit/Qty"), CellStyle::Plain, 90},
         [=](const TransactionItemDraft &d) { return cell(plainNumberText(d.perUnit) + u' ' + d.unit); }},
        {{QStringLiteral("Total Units"), CellStyle::Plain, 100},
         [=](const TransactionItemDraft &d) { return cell(plainNumberText(d.quantity()) + u' ' + d.unit); }},
        {{QStringLiteral("Price/Unit"), CellStyle::Plain, 90, false, Qt::AlignRight},
         [=](const TransactionItemDraft &d) { return cell(plainRupees(d.rate)); }},
        {{QStringLiteral("Amount"), CellStyle::Strong, 100, false, Qt::AlignRight},
         [=](const TransactionItemDraft &d) { return cell(entry_widgets::rupees(d.total())); }},
        {{QString(), CellStyle::Actions, 90},
         [](const TransactionItemDraft &) {
             return TableCell{{},
                              {},
                              {QStringLiteral("Edit|edit"), QStringLiteral("Delete|delete")},
                              {AppTheme::primary(), AppTheme::error()}};
         }},
    });
    auto *table = new DataTableWrapper(m_model);
    table->setObjectName(QStringLiteral("lines"));
    table->setMinimumHeight(200);
    connect(table->table(), &ListTable::actionTriggered, this, [this](int shown, const QString &action) {
        // The table's row order can differ from m_lines; sourceRow maps the shown row back to its
        // index in m_lines, which is what editLine and removeLine take.
        const int row = m_model->sourceRow(shown);
        // Any action other than "Edit" removes the line.
        if (action == QLatin1String("Edit"))
            editLine(row);
        else
            removeLine(row);
    });
    body()->addWidget(table, 1);
    body()->addSpacing(12);

    auto *foot = new QHBoxLayout();
    m_paid = new QLineEdit(QStringLiteral("0"));
    m_paid->setObjectName(QStringLiteral("paid"));
    m_paid->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_paid->setMaximumWidth(200);
    // Every edit of the paid amount updates the pending total at once.
    connect(m_paid, &QLineEdit::textChanged, this, &AddTransactionDialog::refresh);
    foot->addWidget(new InputField(QStringLiteral("Paid Amount"), m_paid, {}, this));
    foot->addStretch(1);
    auto *sums = new QVBoxLayout();
    m_subtotal = entry_widgets::text({}, 15, 700);
    m_subtotal->setObjectName(QStringLiteral("subtotal"));
    m_pending = entry_widgets::text({}, 14, 600, AppTheme::color(AppTheme::kWarningText));
    m_pending->setObjectName(QStringLiteral("pending"));
    sums->addWidget(m_subtotal, 0, Qt::AlignRight);
    sums->addWidget(m_pending, 0, Qt::AlignRight);
    foot->addLayout(sums);
    body()->addLayout(foot);

    auto *cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    auto *saveButton = addButton(sale ? QStringLiteral("Save Sale") : QStringLiteral("Save Purchase"),
                                 QStringLiteral("save"), true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    // The signal is connected before loadProducts, so no change notice from the load is missed.
    connect(m_controller, &ChangeNotifier::changed, this, &AddTransactionDialog::showProducts);
    m_controller->loadProducts();
    refresh();
}

// Rebuilds the four labels around the current day and keeps the selected index; the custom entry
// shows its date once one has been picked.
void AddTransactionDialog::refreshDates()
{
    const QDate today = QDate::currentDate();
    const auto entry = [](const QString &name, const QDate &day) {
        return name + QStringLiteral(" \u2014 ") + date_text::format(day, QStringLiteral("dd/MM/yyyy"));
    };
    // The index is read before clear resets it to -1.
    const int current = m_dateChoice->currentIndex();
    m_dateChoice->clear();
    m_dateChoice->addItem(entry(QStringLiteral("Today"), today));
    m_dateChoice->addItem(entry(QStringLiteral("Yesterday"), today.addDays(-1)));
    m_dateChoice->addItem(entry(QStringLiteral("Tomorrow"), today.addDays(1)));
    m_dateChoice->addItem(m_custom ? entry(QStringLiteral("Custom Date"), *m_custom)
                                   : QStringLiteral("Custom Date"));
    m_dateChoice->setCurrentIndex(current < 0 ? Today : current);
}

// m_custom and the Custom index are set before refreshDates, so the rebuilt list both shows the
// picked date and stays on Custom.
void AddTransactionDialog::setCustomDate(const QDate &date)
{
    m_custom = date;
    m_date = date;
    m_lastChoice = Custom;
    m_dateChoice->setCurrentIndex(Custom);
    refreshDates();
}

void AddTransactionDialog::showProducts()
{
    if (m_controller->isLoading()) {
        m_entry->setCurrentIndex(0);
        return;
    }
    if (m_controller->products().empty()) {
        if (!m_controller->error().isEmpty())
            m_noProducts->setText(m_controller->error());
        m_entry->setCurrentIndex(1);
        return;
    }
    // Signals stay blocked while the list refills, so currentIndexChanged does not fire once per
    // item; productChosen then runs once, with no product selected.
    m_product->blockSignals(true);
    m_product->clear();
    for (const ProductRow &product : m_controller->products())
        m_product->addItem(product.name, QVariant::fromValue(product.id));
    m_product->setCurrentIndex(-1);
    m_product->blockSignals(false);
    productChosen();
    m_entry->setCurrentIndex(2);
}

// With no selection or an unknown id the label is "UNIT"; a product with no unit gives "KG"; any
// other unit is upper-cased, so "ltr" becomes "LTR".
QString AddTransactionDialog::unitOfChoice() const
{
    const ProductRow *product = m_product->currentIndex() < 0
                                    ? nullptr
                                    : m_controller->product(m_product->currentData().toLongLong());
    if (!product)
        return QStringLiteral("UNIT");
    return product->unit.isEmpty() ? QStringLiteral("KG") : product->unit.toUpper();
}

void AddTransactionDialog::productChosen()
{
    const QString unit = unitOfChoice();
    m_perUnitField->setLabel(unit);
    m_priceField->setLabel(QStringLiteral("Price/") + unit);
}

void AddTransactionDialog::warn(const QString &text, bool stock)
{
    // The text is kept in m_lastMessage as well as shown; stock problems use the error kind,
    // everything else a warning.
    m_lastMessage = text;
    Toast::show(this, text, stock ? Toast::Kind::Error : Toast::Kind::Warning);
}

bool AddTransactionDialog::addLine()
{
    const ProductRow *product = m_product->currentIndex() < 0
                                    ? nullptr
                                    : m_controller->product(m_product->currentData().toLongLong());
    if (!product) {
        warn(QStringLiteral("Please select a product"));
        return false;
    }
    const auto units = entry_widgets::readField(m_units->currentText(), 0.0, 0.0);
    const auto perUnit = entry_widgets::readField(m_perUnit->currentText(), 0.0, 0.0);
    const auto price = entry_widgets::readField(m_price->text(), 0.0);
    // The value tests also reject NaN, since NaN > 0 is false.
    if (!units.ok || !perUnit.ok || !price.ok || !(units.value > 0) || !(perUnit.value > 0)) {
        warn(QStringLiteral("Please enter valid Qty, Unit, and Price"));
        return false;
    }
    const QString unit = unitOfChoice();
    // Stock is compared with quantity times size, e.g. 3 units of 5 each requests 15.
    const double requested = units.value * perUnit.value;
    if (m_sale) {
        const std::optional<double> stock = m_controller->currentStock(product->id);
        // A failed stock lookup shows the controller's error and adds nothing.
        if (!stock) {
            warn(m_controller->error(), true);
            return false;
        }
        if (requested > *stock) {
            warn(QStringLiteral(
                     "Insufficient stock for \"%1\"! Maximum available stock is %2 %3, but requested "
                     "%4 %3.")
                     .arg(product->name, formatFixed(*stock, 2), unit, formatFixed(requested, 2)),
                 true);
            return false;
        }
    }
    // A product may appear on only one line; this check runs after the stock check.
    for (const TransactionItemDraft &line : m_lines) {
        if (line.productId == product->id) {
            warn(QStringLiteral("Product already added. Edit the existing item instead."));
            return false;
        }
    }
    m_lines.push_back({product->id, product->name, unit, units.value, perUnit.value, price.value});
    // A successful add clears the whole entry row for the next product.
    m_product->setCurrentIndex(-1);
    m_units->setCurrentIndex(-1);
    m_units->setEditText({});
    m_perUnit->setCurrentIndex(-1);
    m_perUnit->setEditText({});
    m_price->clear();
    refresh();
    return true;
}

void AddTransactionDialog::editLine(int row)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    // The line is copied before erase, which invalidates references into m_lines; it stays out of
    // the list until Add is pressed again.
    const TransactionItemDraft line = m_lines[static_cast<std::size_t>(row)];
    m_lines.erase(m_lines.begin() + row);
    m_product->setCurrentIndex(m_product->findData(QVariant::fromValue(line.productId)));
    m_units->setEditText(plainNumberText(line.units));
    m_perUnit->setEditText(plainNumberText(line.perUnit));
    m_price->setText(plainNumberText(line.rate));
    refresh();
}

void AddTransactionDialog::removeLine(int row)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    m_lines.erase(m_lines.begin() + row);
    refresh();
}

void AddTransactionDialog::refresh()
{
    // The table is refilled from m_lines in full on every change.
    m_model->setRows(m_lines);
    double subtotal = 0;
    for (const TransactionItemDraft &line : m_lines)
        subtotal += line.total();
    const NumberReading paid = readNumber(m_paid->text());
    // A paid field that is not a number counts as 0 here; for example, a subtotal of 500 with 200
    // paid shows 300 pending, and a paid amount above the subtotal shows a negative pending.
    const double paidValue = paid.isNumber() ? paid.value : 0.0;
    m_subtotal->setText(QStringLiteral("Subtotal: ") + entry_widgets::rupees(subtotal));
    m_pending->setText(QStringLiteral("Pending: ") + entry_widgets::rupees(subtotal - paidValue));
}

bool AddTransactionDialog::save()
{
    // m_result.date is set only by a successful save, so it marks the dialog as saved.
    if (m_result.date) // already saved: a second press adds nothing
        return false;
    if (m_lines.empty()) {
        warn(QStringLiteral("Please add at least one product"));
        return false;
    }
    double subtotal = 0;
    for (const TransactionItemDraft &line : m_lines)
        subtotal += line.total();
    // An empty field is nothing paid; "inf", "nan" and other text are not.
    const auto paid = entry_widgets::readField(m_paid->text(), -std::numeric_limits<double>::max(), 0.0);
    if (!paid.ok) {
        warn(QStringLiteral("Please enter a valid paid amount"));
        return false;
    }
    if (paid.value < 0) {
        warn(QStringLiteral("Paid amount cannot be less than 0"));
        return false;
    }
    if (paid.value > subtotal) {
        warn(QStringLiteral("Paid amount cannot exceed total amount."));
        return false;
    }
    if (m_sale) {
        // Stock is read again for every line, so each line is checked against the current figure
        // rather than the one seen when it was added.
        for (const TransactionItemDraft &line : m_lines) {
            const std::optional<double> stock = m_controller->currentStock(line.productId);
            if (!stock) {
                warn(m_controller->error(), true);
                return false;
            }
            if (line.quantity() > *stock) {
                warn(QStringLiteral(
                         "Insufficient stock for \"%1\"! Maximum available stock is %2 %3, requested "
                         "%4 %3.")
                         .arg(line.productName, formatFixed(*stock, 2), line.unit,
                              formatFixed(line.quantity(), 2)),
                     true);
                return false;
            }
        }
    }
    // For example, a 1000 subtotal with 400 paid gives a balance of 600; the date is the chosen
    // day at midnight.
    m_result.items = m_lines;
    m_result.paidAmount = paid.value;
    m_result.totalAmount = subtotal;
    m_result.balanceAmount = subtotal - paid.value;
    m_result.date = QDateTime(m_date, QTime(0, 0));
    accept();
    return true;
}
