#pragma once

#include "components/list_table_model.h"
#include "components/toast.h"
#include "models/bill_draft.h"
#include "models/party_statement.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class BillEntryController;
class DataTableWrapper;
class InputField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The new sale and new purchase screens: the party, invoice number and date, lines entered one by one,
// the bill's discount, the amount paid at once and the method; the totals follow every change. Saving
// records the bill through the ledger and goes to the sales or purchases list.
class NewBillScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewBillScreen)

public:
    using Navigate = std::function<void(const QString &)>;

    BillEntryController &controller() const { return *m_controller; }
    bool isSale() const { return m_type == BillType::Sale; }

    // "Add Item" and the save button, as a click does. False when a check refused or the save failed.
    bool addItem();
    bool save();
    bool isSaving() const { return m_saving; }
    void removeLine(int row);

    QComboBox *partyField() const { return m_party; }
    InputField *partyInput() const { return m_partyField; }
    QLineEdit *invoiceField() const { return m_invoice; }
    QPushButton *dateButton() const { return m_dateButton; }
    QComboBox *productField() const { return m_product; }
    QLineEdit *quantityField() const { return m_quantity; }
    QComboBox *unitField() const { return m_unit; }
    QLineEdit *rateField() const { return m_rate; }
    QLineEdit *discountField() const { return m_discount; }
    QLineEdit *orderDiscountField() const { return m_orderDiscount; }
    QLineEdit *paidField() const { return m_paid; }
    QComboBox *methodField() const { return m_method; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *stockChip() const { return m_stockChip; }
    DataTableWrapper *linesTable() const { return m_table; }
    const std::vector<BillLineDraft> &lines() const { return m_lines; }
    BillTotals totals() const;
    // The summary's texts: subtotal, total, pending balance.
    QString summaryText(int row) const;
    QDateTime billDate() const { return m_date; }
    void setBillDate(const QDateTime &date);
    void selectProduct(int index);

    // The last brief message and its kind, as shown at the bottom of the window.
    QString lastMessage() const { return m_lastMessage; }
    Toast::Kind lastMessageKind() const { return m_lastKind; }

    static const QStringList &unitChoices();

protected:
    NewBillScreen(BillType type, Navigate onNavigate, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void fill();
    void refreshTotals();
    void refreshLines();
    void showMessage(const QString &text, Toast::Kind kind);
    void leave();
    void setSaving(bool saving);

    BillType m_type;
    Navigate m_onNavigate;
    BillEntryController *m_controller;
    QStackedWidget *m_pages;
    QLabel *m_loadError;
    QComboBox *m_party;
    InputField *m_partyField;
    QLineEdit *m_invoice;
    InputField *m_invoiceField;
    QPushButton *m_dateButton;
    QDateTime m_date;
    QLabel *m_stockChip = nullptr;
    QComboBox *m_product;
    QLineEdit *m_quantity;
    QComboBox *m_unit;
    QLineEdit *m_rate;
    QLineEdit *m_discount;
    QStackedWidget *m_linesArea;
    VectorTableModel<BillLineDraft> *m_model;
    DataTableWrapper *m_table;
    QPlainTextEdit *m_notes;
    QLineEdit *m_orderDiscount;
    InputField *m_orderDiscountField;
    QLineEdit *m_paid;
    InputField *m_paidField;
    QComboBox *m_method;
    std::vector<QLabel *> m_summary;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QWidget *m_saveSpinner;
    std::vector<BillLineDraft> m_lines;
    QString m_lastMessage;
    Toast::Kind m_lastKind = Toast::Kind::Info;
    bool m_loaded = false;
    bool m_saving = false;
    bool m_saved = false;
};
