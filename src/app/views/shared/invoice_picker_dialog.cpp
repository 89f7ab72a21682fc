/*
 * Shows the party's bills that still have a balance in a table whose model pulls pages on demand
 * from PartyStatement. Each fetch continues after the date and id of the last bill already held,
 * and a page shorter than kPaymentsPerPage ends the paging. A failed page raises an error toast
 * and stops further fetching. The Pay button calls choose, which closes the dialog and then hands
 * the chosen bill to the caller's function.
 */
#include "views/shared/invoice_picker_dialog.h"

#include "components/app_theme.h"
#include "components/data_table_wrapper.h"
#include "components/toast.h"
#include "controllers/party_statement.h"
#include "format/date_text.h"
#include "views/shared/entry_widgets.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

InvoicePickerDialog::InvoicePickerDialog(QWidget *anchor, PartyStatement &statement,
                                         std::function<void(const PendingBill &)> onChosen)
    : OverlayDialog(anchor, QStringLiteral("Select Invoice to Pay"), 640, true)
    , m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("InvoicePickerDialog"));
    using Model = VectorTableModel<PendingBill>;
    // Builds a cell that has only text and leaves colour, actions and the rest at their defaults.
    const auto cell = [](QString text) { return TableCell{std::move(text), {}, {}, {}}; };
    m_model = new Model({
        {{QStringLiteral("Invoice"), CellStyle::Strong, 180, true},
         [=](const PendingBill &b) { return cell(b.invoiceNumber); }},
        {{QStringLiteral("Date"), CellStyle::Muted, 140},
         [=](const PendingBill &b) {
             // Shows a date it can read as "Date: d/M/yyyy"; a date string it cannot read is shown
             // unchanged.
             const auto day = date_text::dayOf(b.date);
             return cell(QStringLiteral("Date: ") +
                         (day ? date_text::format(*day, QStringLiteral("d/M/yyyy")) : b.date));
         }},
        {{QStringLiteral("Pending"), CellStyle::Plain, 170, false, Qt::AlignRight},
         [=](const PendingBill &b) {
             return TableCell{QStringLiteral("Pending: ") + entry_widgets::rupees(b.balance),
                              AppTheme::errorStrong(),
                              {},
                              {}};
         }},
        {{QString(), CellStyle::Actions, 80},
         [](const PendingBill &) {
             return TableCell{{}, {}, {QStringLiteral("Pay")}, {}};
         }},
    });
    // Bills newest first, a page at a time as the list scrolls.
    QPointer<InvoicePickerDialog> self(this);
    // The statement is captured by reference, so it must outlive every fetch the model makes. The
    // dialog is captured through a QPointer, so an error toast is raised only while the dialog
    // still exists.
    m_model->setPager([&statement, self](const std::vector<PendingBill> &held) {
        // The first page has no cursor. Later pages start after the last bill held, and because
        // bills arrive newest first, each page carries on with older ones.
        std::optional<BillCursor> after;
        if (!held.empty())
            after = BillCursor{held.back().date, held.back().id};
        const auto page = statement.pendingBills(after);
        if (!page) {
            if (self)
                Toast::show(self, statement.pageError(), Toast::Kind::Error);
            // An empty page with "no more" stops the model from asking again after a failure.
            return Model::Page{{}, false};
        }
        // A page of exactly kPaymentsPerPage bills is taken to mean more may follow, so a total
        // that is an exact multiple costs one extra fetch that comes back empty.
        const bool more = static_cast<int>(page->size()) >= PartyStatement::kPaymentsPerPage;
        return Model::Page{*page, more};
    });
    // Loads the first page at once rather than waiting for the list to scroll.
    m_model->fetchMore();
    auto *table = new DataTableWrapper(m_model);
    table->setObjectName(QStringLiteral("pendingBills"));
    table->fitRows(7);
    connect(table->table(), &ListTable::actionTriggered, this,
            [this](int row, const QString &) { choose(row); });
    body()->addWidget(table);
    auto *cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
}

void InvoicePickerDialog::choose(int row)
{
    // Ignores rows that are outside the model, such as a click that arrives after the rows have
    // changed.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The bill and the callback are copied before accept(), so the call after it does not read the
    // dialog's members once it has closed.
    const PendingBill bill = m_model->rowAt(row);
    const auto onChosen = m_onChosen;
    accept();
    if (onChosen)
        onChosen(bill);
}
