#pragma once

#include "components/list_table_model.h"
#include "components/overlay_dialog.h"
#include "models/party_statement.h"

#include <functional>

class PartyStatement;

// "Select Invoice to Pay": the party's bills that still have a balance, newest first, read a page at a
// time. Choosing one closes the list and hands the bill to `onChosen`.
class InvoicePickerDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoicePickerDialog)

public:
    InvoicePickerDialog(QWidget *anchor, PartyStatement &statement,
                        std::function<void(const PendingBill &)> onChosen);

    VectorTableModel<PendingBill> &model() const { return *m_model; }
    // Chooses the bill shown in `row`, as its "Pay" button does.
    void choose(int row);

private:
    VectorTableModel<PendingBill> *m_model;
    std::function<void(const PendingBill &)> m_onChosen;
};
