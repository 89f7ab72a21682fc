#pragma once

#include "components/overlay_dialog.h"
#include "models/customer_model.h"

#include <optional>

class BuyerController;
class ErrorBanner;
class PartyFormFields;
class QStackedWidget;

// Adds or edits a buyer. The checks run on saving; after a save the dialog shows "Success" and "Done";
// a refusal of the store is shown inside the dialog, which stays open.
class BuyerFormDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyerFormDialog)

public:
    BuyerFormDialog(QWidget *anchor, BuyerController &controller,
                    std::optional<CustomerModel> buyer = std::nullopt);

    bool save();
    PartyFormFields *fields() const { return m_fields; }
    QString errorText() const;
    bool isSavedShown() const;

private:
    BuyerController &m_controller;
    std::optional<CustomerModel> m_buyer;
    QStackedWidget *m_pages;
    ErrorBanner *m_error;
    PartyFormFields *m_fields;
    QPushButton *m_cancel;
    QPushButton *m_save;
};
