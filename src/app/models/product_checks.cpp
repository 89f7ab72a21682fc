/*
 * Backs the product form: it loads a ProductModel into form texts, checks them and builds the
 * product to save. The unit drop-down list, its "Other" entry and the minimum-level reader are
 * shared by all three steps. So the form, its check and the saved product read units and levels
 * the same way.
 */
#include "models/product_checks.h"

#include "format/date_time_text.h"
#include "format/number_text.h"

namespace {

const QString kOther = QStringLiteral("Other");
const QString kDefaultUnit = QStringLiteral("PCS");

// The "Other" entry itself never counts as a listed unit.
bool isListedUnit(const QString &unit)
{
    const QStringList &choices = productUnitChoices();
    return choices.indexOf(unit) >= 0 && unit != kOther;
}

} // namespace

const QStringList &productUnitChoices()
{
    static const QStringList choices = {QStringLiteral("PCS"), QStringLiteral("KG"),  QStringLiteral("BOX"),
                                        QStringLiteral("LTR"), QStringLiteral("MTR"), kOther};
    return choices;
}

ProductForm ProductForm::of(const ProductModel &product)
{
    ProductForm form;
    form.name = product.name;
    // Stored units are compared in upper case: "kg" selects KG, while "bag" selects Other with the
    // custom text "BAG".
    const QString unit = product.unit.toUpper();
    if (isListedUnit(unit)) {
        form.unitChoice = unit;
    } else {
        form.unitChoice = kOther;
        form.customUnit = unit;
    }
    form.minimumStockLevel = plainNumberText(product.minimumStockLevel);
    form.description = product.description.value_or(QString());
    return form;
}

MinimumStockLevelReading readMinimumStockLevel(const QString &text)
{
    const NumberReading reading = readNumber(text);
    switch (reading.status) {
    case NumberReading::Status::Number:
        if (reading.value < 0)
            return {0.0, QStringLiteral("Min Stock Level cannot be negative")};
        return {reading.value, std::nullopt};
    case NumberReading::Status::NotFinite:
        return {0.0, QStringLiteral("Min Stock Level must be a finite number")};
    case NumberReading::Status::OutOfRange:
        return {0.0, QStringLiteral("Min Stock Level is out of range")};
    // Blank text and letters fall through to 0 with no message, so only negative, non-finite and
    // out-of-range levels are refused.
    case NumberReading::Status::Empty:
    case NumberReading::Status::NotANumber:
        break;
    }
    return {0.0, std::nullopt};
}

ProductFormProblems checkProductForm(const ProductForm &form)
{
    ProductFormProblems problems;
    if (form.name.trimmed().isEmpty())
        problems.name = QStringLiteral("Product Name is required");
    // The custom unit is checked only while Other is chosen. Text left there after choosing a
    // listed unit is ignored.
    if (form.unitChoice == kOther && form.customUnit.trimmed().isEmpty())
        problems.customUnit = QStringLiteral("Required");
    problems.minimumStockLevel = readMinimumStockLevel(form.minimumStockLevel).problem;
    return problems;
}

QString newProductSku()
{
    return QStringLiteral("SKU-") + QString::number(nowLocal().toMSecsSinceEpoch());
}

ProductModel productFromForm(const ProductForm &form, const std::optional<ProductModel> &edited)
{
    ProductModel product;
    if (edited) {
        // Copying the whole edited product keeps the fields the form lacks. The lines below then
        // overwrite the ones it has.
        product = *edited;
    } else {
        product.sku = newProductSku();
        product.createdAt = nowLocal();
    }
    product.name = form.name.trimmed();
    if (form.unitChoice == kOther) {
        const QString custom = form.customUnit.trimmed().toUpper();
        // An empty custom text falls back to PCS, though checkProductForm flags that form.
        product.unit = custom.isEmpty() ? kDefaultUnit : custom;
    } else {
        product.unit = form.unitChoice;
    }
    // A level that the check refuses reads as 0 here.
    product.minimumStockLevel = readMinimumStockLevel(form.minimumStockLevel).value;
    product.description = form.description.trimmed();
    product.updatedAt = nowLocal();
    return product;
}
