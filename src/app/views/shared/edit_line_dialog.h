#pragma once

#include "components/overlay_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// Corrects one recorded line of a statement: packs, quantity per pack and price. The caller's `store`
// writes the correction and answers whether it was taken; the dialog closes only then.
class EditLineDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditLineDialog)

public:
    struct Line
    {
        std::optional<std::int64_t> id;
        QString productName;
        double unitQty = 0.0;
        double kgPerUnit = 0.0;
        double price = 0.0;
        double total = 0.0;
    };
    using Store = std::function<bool(std::int64_t id, double unitQty, double kgPerUnit, double price)>;

    EditLineDialog(QWidget *anchor, Line line, Store store);

    // "Save Changes" as a click does; false when a check refused or `store` did not take it.
    bool save();
    // The refusal shown by the last save, empty when it passed the checks.
    QString problem() const { return m_problem; }

    QLineEdit *quantityField() const { return m_quantity; }
    QLineEdit *perUnitField() const { return m_perUnit; }
    QLineEdit *priceField() const { return m_price; }
    QLabel *totalUnitsLabel() const { return m_totalUnits; }
    QLabel *totalAmountLabel() const { return m_totalAmount; }

private:
    void refresh();

    Line m_line;
    Store m_store;
    QLineEdit *m_quantity;
    QLineEdit *m_perUnit;
    QLineEdit *m_price;
    QLabel *m_totalUnits;
    QLabel *m_totalAmount;
    QString m_problem;
    bool m_saved = false;
};
