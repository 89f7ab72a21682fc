#pragma once

#include "components/overlay_dialog.h"
#include "models/payment_model.h"

#include <QDate>

#include <optional>

class InputField;
class PaymentController;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Records a payment against one bill, or corrects one. Closes with Accepted after a save (once the
// user has seen "Payment Saved" or "Payment Updated"); a refusal is shown and the dialog stays open.
class AddPaymentDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddPaymentDialog)

public:
    struct Bill
    {
        QString referenceType; // "Sale" or "Purchase"
        std::int64_t id = 0;
        double totalAmount = 0.0;
        std::optional<double> alreadyPaid; // checks a new payment against what is still owed
    };

    AddPaymentDialog(QWidget *anchor, Bill bill, std::optional<PaymentModel> payment = std::nullopt);

    // Saves as the primary button does. False when a check or the store refused; nothing happens while a
    // save is already running.
    bool save();
    bool isSaving() const { return m_saving; }

    QLineEdit *amountField() const;
    QComboBox *methodField() const;
    QLineEdit *referenceField() const;
    QPlainTextEdit *notesField() const;
    QPushButton *dateButton() const { return m_dateButton; }
    QDate date() const { return m_date; }
    void setDate(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Bill m_bill;
    std::optional<PaymentModel> m_payment;
    PaymentController *m_controller;
    InputField *m_amount;
    InputField *m_method;
    InputField *m_reference;
    InputField *m_notes;
    QPushButton *m_dateButton;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QDate m_date;
    bool m_saving = false;
};
