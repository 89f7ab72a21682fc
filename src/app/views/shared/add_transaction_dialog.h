#pragma once

#include "components/list_table_model.h"
#include "components/overlay_dialog.h"
#include "models/bill_draft.h"

#include <QDate>

#include <optional>

class BillEntryController;
class InputField;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

// Collects the lines of a new sale to one buyer or purchase from one seller, by packs and quantity per
// pack, with the amount paid at once and the bill's day. It saves nothing: accepted() means result()
// holds what the caller records.
class AddTransactionDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddTransactionDialog)

public:
    AddTransactionDialog(QWidget *anchor, bool sale, const QString &partyName);

    // "Add" and "Save Sale" / "Save Purchase" as a click does; false when a check refused.
    bool addLine();
    bool save();
    void editLine(int row);
    void removeLine(int row);

    const std::vector<TransactionItemDraft> &lines() const { return m_lines; }
    const TransactionResult &result() const { return m_result; }
    // The last message shown, and whether it was a refusal of stock (red) rather than of input (amber).
    QString lastMessage() const { return m_lastMessage; }

    QComboBox *productField() const { return m_product; }
    QComboBox *unitsField() const { return m_units; }
    QComboBox *perUnitField() const { return m_perUnit; }
    QLineEdit *priceField() const { return m_price; }
    QLineEdit *paidField() const { return m_paid; }
    QComboBox *dateField() const { return m_dateChoice; }
    QLabel *subtotalLabel() const { return m_subtotal; }
    QLabel *pendingLabel() const { return m_pending; }
    QDate date() const { return m_date; }
    void setCustomDate(const QDate &date);
    BillEntryController &controller() const { return *m_controller; }

private:
    void showProducts();
    void productChosen();
    void refresh();
    void refreshDates();
    void warn(const QString &text, bool stock = false);
    QString unitOfChoice() const;

    bool m_sale;
    BillEntryController *m_controller;
    QStackedWidget *m_entry;
    QLabel *m_noProducts;
    QComboBox *m_product;
    QComboBox *m_units;
    QComboBox *m_perUnit;
    InputField *m_perUnitField;
    QLineEdit *m_price;
    InputField *m_priceField;
    QComboBox *m_dateChoice;
    QLineEdit *m_paid;
    QLabel *m_subtotal;
    QLabel *m_pending;
    VectorTableModel<TransactionItemDraft> *m_model;
    std::vector<TransactionItemDraft> m_lines;
    TransactionResult m_result;
    QDate m_date;
    std::optional<QDate> m_custom;
    int m_lastChoice = 0;
    QString m_lastMessage;
};
