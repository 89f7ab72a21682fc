/*
 * Builds a dialog that adds a product or, when given one, edits it. For an existing product the
 * form is prefilled from ProductForm::of; otherwise it starts from a default ProductForm. save
 * reads the five inputs back into a ProductForm and shows each field's problem from
 * checkProductForm. Only when every check passes does it build a ProductModel and ask the
 * controller to add or update it. A refusal from the store appears in the error banner and leaves
 * the dialog open; a successful save accepts it.
 */
#include "views/products/product_dialog.h"

#include "components/input_field.h"
#include "components/labeled_field.h"
#include "controllers/product_controller.h"
#include "models/product_checks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *lineEdit(const QString &text, const QString &objectName)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

AddProductDialog::AddProductDialog(QWidget *anchor, ProductController &controller,
                                   std::optional<ProductModel> product)
    : OverlayDialog(anchor, product ? QStringLiteral("Edit Product") : QStringLiteral("Add New Product"), 500,
                    true)
    , m_controller(controller)
    , m_product(std::move(product))
    , m_error(new ErrorBanner(card()))
{
    setObjectName(QStringLiteral("AddProductDialog"));
    const ProductForm form = m_product ? ProductForm::of(*m_product) : ProductForm{};

    m_name = new InputField(QStringLiteral("Product Name *"), lineEdit(form.name, QStringLiteral("name")), {},
                            card());
    auto *units = new QComboBox();
    units->setObjectName(QStringLiteral("unit"));
    units->addItems(productUnitChoices());
    // On this non-editable combo, setCurrentText selects only an entry that matches. A unitChoice
    // found in no entry leaves the first unit selected.
    units->setCurrentText(form.unitChoice);
    m_unit = new InputField(QStringLiteral("Unit *"), units, {}, card());
    m_customUnit = new InputField(QStringLiteral("Custom Unit"),
                                  lineEdit(form.customUnit, QStringLiteral("customUnit")), {}, card());
    auto *minimum = lineEdit(form.minimumStockLevel, QStringLiteral("minimumStockLevel"));
    // This is only a hint to input methods and does not limit what is typed. The value is still
    // checked by checkProductForm.
    minimum->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_minimum = new InputField(QStringLiteral("Min Stock Level"), minimum,
                               QStringLiteral("Low stock threshold alert"), card());
    auto *description = new QPlainTextEdit(form.description);
    description->setObjectName(QStringLiteral("description"));
    // Tab moves to the next field instead of inserting a tab into the description.
    description->setTabChangesFocus(true);
    description->setFixedHeight(72);
    m_description = new InputField(QStringLiteral("Description (Optional)"), description, {}, card());

    body()->addWidget(m_error);
    body()->addSpacing(4);
    for (InputField *field : {m_name, m_unit, m_customUnit, m_minimum, m_description}) {
        body()->addWidget(field);
        body()->addSpacing(14);
    }
    // Set once here for a prefilled unit; the connection then keeps it in step. The custom unit is
    // visible only while "Other" is selected.
    m_customUnit->setVisible(units->currentText() == QLatin1String("Other"));
    connect(units, &QComboBox::currentTextChanged, this,
            [this](const QString &unit) { m_customUnit->setVisible(unit == QLatin1String("Other")); });

    connect(addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false), &QPushButton::clicked, this,
            &OverlayDialog::reject);
    m_save = addButton(m_product ? QStringLiteral("Update Product") : QStringLiteral("Save Product"),
                       QStringLiteral("save"), true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

bool AddProductDialog::save()
{
    // A second save while one is running is refused.
    if (m_saving)
        return false;
    ProductForm form;
    // These casts rely on the widget types the constructor gave each field: line edits, one combo
    // box and one plain text edit.
    form.name = static_cast<QLineEdit *>(m_name->input())->text();
    form.unitChoice = static_cast<QComboBox *>(m_unit->input())->currentText();
    form.customUnit = static_cast<QLineEdit *>(m_customUnit->input())->text();
    form.minimumStockLevel = static_cast<QLineEdit *>(m_minimum->input())->text();
    form.description = static_cast<QPlainTextEdit *>(m_description->input())->toPlainText();

    const ProductFormProblems problems = checkProductForm(form);
    // An empty string clears a field's problem, so fields that now pass lose their old messages.
    // The banner is cleared as well.
    m_name->setProblem(problems.name.value_or(QString()));
    m_customUnit->setProblem(problems.customUnit.value_or(QString()));
    m_minimum->setProblem(problems.minimumStockLevel.value_or(QString()));
    m_error->setMessage({});
    if (!problems.ok())
        return false;

    // The save button stays disabled, and Escape is ignored, only for the duration of the store
    // call.
    m_saving = true;
    m_save->setEnabled(false);
    const ProductModel product = productFromForm(form, m_product);
    // Editing updates the product and adding creates one. Either way the product is built from the
    // form together with the product being edited, if any.
    const bool saved = m_product ? m_controller.updateProduct(product) : m_controller.addProduct(product);
    m_saving = false;
    m_save->setEnabled(true);
    if (!saved) {
        // If the controller reports no error text, a generic message is shown instead.
        m_error->setMessage(m_controller.error().isEmpty() ? QStringLiteral("Failed to save product")
                                                           : m_controller.error());
        return false;
    }
    accept();
    return true;
}

QString AddProductDialog::errorText() const
{
    return m_error->message();
}

void AddProductDialog::keyPressEvent(QKeyEvent *event)
{
    // While saving, Escape is swallowed so the dialog cannot be rejected in the middle of a save.
    if (m_saving && event->key() == Qt::Key_Escape)
        return;
    OverlayDialog::keyPressEvent(event);
}
