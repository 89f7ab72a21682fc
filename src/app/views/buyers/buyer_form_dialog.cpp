/*
 * A dialog that adds or edits a buyer. Whether an existing CustomerModel was given decides the
 * title, the button labels, the success text, and whether saving updates or adds. Page 0 of the
 * stack holds the error banner and the party fields; page 1 holds a success view. A successful
 * save switches to page 1, hides both buttons and places the card again, and the success view's
 * done signal accepts the dialog.
 */
#include "views/buyers/buyer_form_dialog.h"

#include "components/labeled_field.h"
#include "controllers/buyer_controller.h"
#include "views/shared/party_form_fields.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The fields are filled from m_buyer, not from the moved-from parameter; with no buyer they start
// from an empty PartyForm.
BuyerFormDialog::BuyerFormDialog(QWidget *anchor, BuyerController &controller,
                                 std::optional<CustomerModel> buyer)
    : OverlayDialog(anchor,
                    buyer ? QStringLiteral("Edit Customer / Shop") : QStringLiteral("Add Customer / Shop"),
                    600, true)
    , m_controller(controller)
    , m_buyer(std::move(buyer))
    , m_pages(new QStackedWidget(card()))
    , m_error(new ErrorBanner())
    , m_fields(new PartyFormFields(PartyKind::Buyer, m_buyer ? PartyForm::of(*m_buyer) : PartyForm{}))
{
    setObjectName(QStringLiteral("BuyerFormDialog"));
    auto *form = new QWidget();
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_error);
    layout->addWidget(m_fields);
    m_pages->addWidget(form);
    auto *saved =
        new SavedView(QStringLiteral("Success"), m_buyer ? QStringLiteral("Customer updated successfully")
                                                         : QStringLiteral("Customer added successfully"));
    connect(saved, &SavedView::done, this, &OverlayDialog::accept);
    // The success page starts with an ignored size policy, so the card is sized by the form while
    // the form is shown.
    saved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pages->addWidget(saved);
    body()->addWidget(m_pages);

    m_cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    connect(m_cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    m_save = addButton(m_buyer ? QStringLiteral("Update Customer") : QStringLiteral("Save Customer"),
                       QStringLiteral("save"), true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

bool BuyerFormDialog::save()
{
    // Once the success page is showing, or while a field check fails, saving does nothing and
    // returns false.
    if (isSavedShown() || !m_fields->check())
        return false;
    m_error->setMessage({});
    // The button is disabled only for the length of the synchronous controller call and is
    // re-enabled whatever the result.
    m_save->setEnabled(false);
    const CustomerModel record = buyerFromForm(m_fields->form(), m_buyer);
    const bool saved = m_buyer ? m_controller.updateBuyer(record) : m_controller.addBuyer(record);
    m_save->setEnabled(true);
    if (!saved) {
        // When the controller reports no error text, a generic message is shown instead.
        m_error->setMessage(m_controller.error().isEmpty()
                                ? QStringLiteral("The customer could not be saved.")
                                : m_controller.error());
        return false;
    }
    m_pages->setCurrentIndex(1);
    // The card shrinks to the success view.
    m_pages->widget(0)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pages->widget(1)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_cancel->hide();
    m_save->hide();
    // The size policies were swapped, so the card must be placed again to shrink to the success
    // view.
    place();
    return true;
}

QString BuyerFormDialog::errorText() const
{
    return m_error->message();
}

bool BuyerFormDialog::isSavedShown() const
{
    // Index 1 is the success page added in the constructor.
    return m_pages->currentIndex() == 1;
}
