/*
 * Dialog that records a new payment against one bill or corrects an existing one. The constructor
 * builds five fields, pre-filled from the payment being edited if there is one; the chosen day
 * lives in m_date and is shown on the date button, changed only through setDate. save validates
 * the amount and, for a new payment with a known paid total, the pending limit, then builds a
 * PaymentModel and hands it to PaymentController to add or update. On success a confirmation box
 * is shown and the dialog accepts when it closes; m_saving blocks Cancel, Escape and a second save
 * from the store call onward.
 */
#include "views/shared/add_payment_dialog.h"

#include "components/app_theme.h"
#include "components/date_picker_dialog.h"
#include "components/input_field.h"
#include "components/material_icon.h"
#include "components/message_box.h"
#include "controllers/payment_controller.h"
#include "format/date_text.h"
#include "format/money.h"
#include "format/number_text.h"
#include "services/auth_service.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// This order is the order of the method box; a recorded method outside the list is appended after
// these.
const QStringList kMethods = {QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Bank Transfer"),
                              QStringLiteral("Cheque"), QStringLiteral("Credit Card")};

QString rupees(double value)
{
    // The rupee sign followed by the value with two decimals.
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

} // namespace

// m_date's initializer reads m_payment, which works because m_payment is declared before m_date in
// the class.
AddPaymentDialog::AddPaymentDialog(QWidget *anchor, Bill bill, std::optional<PaymentModel> payment)
    : OverlayDialog(anchor, payment ? QStringLiteral("Edit Payment") : QStringLiteral("Add Payment"), 480,
                    true)
    , m_bill(std::move(bill))
    , m_payment(std::move(payment))
    , m_controller(new PaymentController(this))
    , m_dateButton(new QPushButton(card()))
    , m_date(m_payment ? m_payment->paymentDate.date() : QDate::currentDate())
{
    setObjectName(QStringLiteral("AddPaymentDialog"));
    auto *amount = new QLineEdit();
    amount->setObjectName(QStringLiteral("amount"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The field shows the magnitude only; save puts the minus sign back for a reversal.
    if (m_payment)
        amount->setText(
            plainNumberText(std::abs(m_payment->amount) == 0 ? 0.0 : std::abs(m_payment->amount)));
    m_amount = new InputField(QStringLiteral("Amount (\u20B9)"), amount, {}, card());

    auto *method = new QComboBox();
    method->setObjectName(QStringLiteral("method"));
    method->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    method->addItems(kMethods);
    // An edited payment's method is selected even when it is not one of the five, by adding it as
    // an extra item first.
    if (m_payment && !m_payment->paymentMethod.isEmpty()) {
        // A method recorded elsewhere ("invoice_credit", "UPI / Online") stays what it was.
        if (!kMethods.contains(m_payment->paymentMethod))
            method->addItem(m_payment->paymentMethod);
        method->setCurrentText(m_payment->paymentMethod);
    }
    m_method = new InputField(QStringLiteral("Payment Method"), method, {}, card());

    auto *reference = new QLineEdit(m_payment ? m_payment->referenceNumber.value_or(QString()) : QString());
    reference->setObjectName(QStringLiteral("referenceNumber"));
    m_reference = new InputField(QStringLiteral("Reference Number (Optional)"), reference, {}, card());

    m_dateButton->setObjectName(QStringLiteral("paymentDate"));
    m_dateButton->setProperty("secondary", true);
    m_dateButton->setCursor(Qt::PointingHandCursor);
    m_dateButton->setIcon(material_icon::icon(QStringLiteral("calendar_today"), AppTheme::primary(), 18));
    m_dateButton->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    // The QPointer guards the callback in case the dialog is gone when the picker answers; a
    // cancelled pick (no date) leaves the date as it was.
    connect(m_dateButton, &QPushButton::clicked, this, [this] {
        QPointer<AddPaymentDialog> self(this);
        DatePickerDialog::pickDate(this, m_date, [self](std::optional<QDate> picked) {
            if (self && picked)
                self->setDate(*picked);
        });
    });
    auto *dateField = new InputField(QStringLiteral("Payment Date"), m_dateButton, {}, card());

    auto *notes = new QPlainTextEdit(m_payment ? m_payment->notes.value_or(QString()) : QString());
    notes->setObjectName(QStringLiteral("notes"));
    notes->setTabChangesFocus(true);
    notes->setFixedHeight(60);
    m_notes = new InputField(QStringLiteral("Notes (Optional)"), notes, {}, card());

    for (InputField *field : {m_amount, m_method, m_reference, dateField, m_notes}) {
        body()->addWidget(field);
        body()->addSpacing(12);
    }
    // Writes the starting date onto the button, which has no text until now.
    setDate(m_date);

    m_cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving)
            reject();
    });
    m_save = addButton(m_payment ? QStringLiteral("Save Changes") : QStringLiteral("Add Payment"),
                       QStringLiteral("save"), true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // Pressing Enter in the amount field saves, exactly as the primary button does.
    connect(amount, &QLineEdit::returnPressed, this, [this] { save(); });
}

// Each cast relies on the widget type handed to that InputField in the constructor.
QLineEdit *AddPaymentDialog::amountField() const
{
    return static_cast<QLineEdit *>(m_amount->input());
}

QComboBox *AddPaymentDialog::methodField() const
{
    return static_cast<QComboBox *>(m_method->input());
}

QLineEdit *AddPaymentDialog::referenceField() const
{
    return static_cast<QLineEdit *>(m_reference->input());
}

QPlainTextEdit *AddPaymentDialog::notesField() const
{
    return static_cast<QPlainTextEdit *>(m_notes->input());
}

void AddPaymentDialog::setDate(const QDate &date)
{
    m_date = date;
    m_dateButton->setText(date_text::dayMonthYear(date));
}

bool AddPaymentDialog::save()
{
    if (m_saving)
        return false;
    // Text that does not read as a number counts as 0, and the test below also rejects NaN, since
    // NaN > 0 is false.
    const NumberReading reading = readNumber(amountField()->text());
    const double amount = reading.isNumber() ? reading.value : 0.0;
    if (!(amount > 0)) {
        MessageBox::show(this, QStringLiteral("Invalid Amount"),
                         QStringLiteral("Please enter a valid amount greater than 0."));
        return false;
    }
    // Only a new payment is checked against what is still owed, and only when the bill's paid
    // total is known; a correction skips this check.
    if (!m_payment && m_bill.alreadyPaid) {
        if (const auto problem =
                PaymentController::pendingAmountProblem(amount, m_bill.totalAmount, *m_bill.alreadyPaid)) {
            MessageBox::show(this, QStringLiteral("Payment Exceeds Pending"), *problem);
            return false;
        }
    }

    // A correction starts from the stored payment, so fields this dialog does not edit are kept.
    PaymentModel payment = m_payment.value_or(PaymentModel{});
    payment.referenceType = m_bill.referenceType;
    payment.referenceId = m_bill.id;
    // A payment on a sale is money received; any other reference type is money paid.
    payment.paymentType =
        m_bill.referenceType == QLatin1String("Sale") ? QStringLiteral("Received") : QStringLiteral("Paid");
    // A reversal stays a reversal when it is corrected.
    payment.amount = m_payment && m_payment->amount < 0 ? -amount : amount;
    payment.paymentMethod = methodField()->currentText();
    // The chosen day; a correction on the same day keeps the recorded time of day.
    const QTime time =
        m_payment && m_payment->paymentDate.date() == m_date ? m_payment->paymentDate.time() : QTime(0, 0);
    payment.paymentDate = QDateTime(m_date, time);
    const QString reference = referenceField()->text().trimmed();
    const QString notes = notesField()->toPlainText().trimmed();
    // Blank or whitespace-only text is stored as no value rather than an empty string.
    payment.referenceNumber = reference.isEmpty() ? std::nullopt : std::optional<QString>(reference);
    payment.notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    if (!m_payment)
        payment.createdBy = AuthService::instance().currentUserId();

    // Buttons go off before the store call so neither can act while it runs.
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    const bool stored = m_payment ? m_controller->updatePayment(payment, m_bill.totalAmount)
                                  : m_controller->addPayment(payment, m_bill.totalAmount);
    // On refusal the dialog is usable again and shows the controller's error, or a general line
    // when it has none.
    if (!stored) {
        m_saving = false;
        m_save->setEnabled(true);
        m_cancel->setEnabled(true);
        MessageBox::show(this, QStringLiteral("Error"),
                         m_controller->error().isEmpty() ? QStringLiteral("Payment could not be saved.")
                                                         : m_controller->error());
        return false;
    }
    QPointer<AddPaymentDialog> self(this);
    // The dialog accepts only once the user dismisses the confirmation, and only if it still
    // exists then.
    const auto closeSaved = [self](const QString &) {
        if (self)
            self->accept();
    };
    if (m_payment)
        MessageBox::show(this, QStringLiteral("Payment Updated"),
                         QStringLiteral("Payment details have been updated successfully."),
                         {{}, false, closeSaved});
    else
        MessageBox::show(this, QStringLiteral("Payment Saved"),
                         QStringLiteral("Payment of %1 was recorded successfully.").arg(rupees(amount)),
                         {{}, false, closeSaved});
    return true;
}

void AddPaymentDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is swallowed while a save is in progress; otherwise the base class handles the key.
    if (m_saving && event->key() == Qt::Key_Escape)
        return;
    OverlayDialog::keyPressEvent(event);
}
