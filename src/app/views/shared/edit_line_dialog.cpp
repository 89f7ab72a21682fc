/*
 * Builds the Edit Product overlay for one recorded line: the product name shown read-only, three
 * number fields seeded from the line, and two labels with live totals. Every edit to a number
 * field reruns refresh, which multiplies packs by quantity per pack and then by price, counting
 * anything unreadable as zero. save checks the three fields and then that the line has an id,
 * hands the values to the caller's store function, and accepts only when store returns true. After
 * that, m_saved turns any later save into a refusal that does not call store again.
 */
#include "views/shared/edit_line_dialog.h"

#include "components/app_theme.h"
#include "components/input_field.h"
#include "components/toast.h"
#include "format/money.h"
#include "format/number_text.h"
#include "views/shared/entry_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The hint only asks input methods for a numeric keyboard and does not stop other text from being
// typed, which is why every read below goes through readNumber.
QLineEdit *numberEdit(const QString &name, double value)
{
    auto *edit = new QLineEdit(plainNumberText(value));
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// A field for the live totals and the checks: `otherwise` when it is not a finite number.
double valueOr(const QString &text, double otherwise)
{
    const NumberReading reading = readNumber(text);
    return reading.isNumber() ? reading.value : otherwise;
}

} // namespace

// Members are initialised in declaration order, and m_line is declared before the three edits that
// read from it, so moving it later in the header would seed the fields from an empty line.
EditLineDialog::EditLineDialog(QWidget *anchor, Line line, Store store)
    : OverlayDialog(anchor, QStringLiteral("Edit Product"), 460, false)
    , m_line(std::move(line))
    , m_store(std::move(store))
    , m_quantity(numberEdit(QStringLiteral("quantity"), m_line.unitQty))
    , m_perUnit(numberEdit(QStringLiteral("perUnit"), m_line.kgPerUnit))
    , m_price(numberEdit(QStringLiteral("price"), m_line.price))
    , m_totalUnits(entry_widgets::text({}, 14, 600))
    , m_totalAmount(entry_widgets::text({}, 14, 700, AppTheme::primary()))
{
    setObjectName(QStringLiteral("EditLineDialog"));
    auto *product = new QLineEdit(m_line.productName);
    product->setObjectName(QStringLiteral("product"));
    product->setReadOnly(true);
    product->setFocusPolicy(Qt::NoFocus);
    body()->addWidget(new InputField(QStringLiteral("Product"), product, {}, card()));
    body()->addSpacing(12);
    auto *pair = new QHBoxLayout();
    pair->setSpacing(12);
    pair->addWidget(new InputField(QStringLiteral("Qty (Units)"), m_quantity, {}, card()));
    pair->addWidget(new InputField(QStringLiteral("KG per Unit"), m_perUnit, {}, card()));
    body()->addLayout(pair);
    body()->addSpacing(12);
    body()->addWidget(new InputField(QStringLiteral("Price/KG (\u20B9)"), m_price, {}, card()));
    body()->addSpacing(12);
    m_totalUnits->setObjectName(QStringLiteral("totalUnits"));
    m_totalAmount->setObjectName(QStringLiteral("totalAmount"));
    body()->addWidget(m_totalUnits);
    body()->addWidget(m_totalAmount);
    // Until a field changes, Total Units is recomputed from the line but Total Amount shows the
    // stored m_line.total rather than units times price, so the two can disagree at first.
    m_totalUnits->setText(QStringLiteral("Total Units: ") +
                          formatFixed(m_line.unitQty * m_line.kgPerUnit, 2));
    m_totalAmount->setText(QStringLiteral("Total Amount: \u20B9") + formatFixed(m_line.total, 2));
    // Each keystroke in any of the three fields recomputes both labels.
    for (QLineEdit *edit : {m_quantity, m_perUnit, m_price})
        connect(edit, &QLineEdit::textChanged, this, &EditLineDialog::refresh);

    auto *cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
    auto *saveButton = addButton(QStringLiteral("Save Changes"), QStringLiteral("save"), true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
}

void EditLineDialog::refresh()
{
    // For example, "2", "25" and "40" give 50.00 units and ₹2000.00; an unreadable quantity such
    // as "abc" counts as 0, giving 0.00 and ₹0.00.
    const double units = valueOr(m_quantity->text(), 0.0) * valueOr(m_perUnit->text(), 0.0);
    m_totalUnits->setText(QStringLiteral("Total Units: ") + formatFixed(units, 2));
    m_totalAmount->setText(QStringLiteral("Total Amount: \u20B9") +
                           formatFixed(units * valueOr(m_price->text(), 0.0), 2));
}

bool EditLineDialog::save()
{
    // Once a save has been accepted, a second click or call does not write the line again.
    if (m_saved)
        return false;
    const double quantity = valueOr(m_quantity->text(), 0.0);
    const double perUnit = valueOr(m_perUnit->text(), 0.0);
    // Price falls back to -1, so an empty or unreadable price fails the check below while an
    // explicit 0 passes; quantity and per-pack fall back to 0, which their "greater than 0" checks
    // refuse.
    const double price = valueOr(m_price->text(), -1.0);
    // Cleared first so problem() reports only this attempt, and stays empty when every check
    // passes.
    m_problem.clear();
    if (!(quantity > 0))
        m_problem = QStringLiteral("Qty must be greater than 0.");
    else if (!(perUnit > 0))
        m_problem = QStringLiteral("KG must be greater than 0.");
    else if (price < 0)
        m_problem = QStringLiteral("Price/KG must be valid.");
    else if (!m_line.id)
        m_problem = QStringLiteral("Failed to update product: ID missing.");
    // The first failed check in the order above is the only one shown.
    if (!m_problem.isEmpty()) {
        Toast::show(this, m_problem, Toast::Kind::Warning);
        return false;
    }
    // When store refuses, the dialog stays open with m_problem empty and shows no message of its
    // own, and the user can try again.
    if (!m_store(*m_line.id, quantity, perUnit, price))
        return false;
    m_saved = true;
    accept();
    return true;
}
