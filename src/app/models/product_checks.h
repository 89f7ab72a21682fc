#pragma once

#include "models/product_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// The product form: its texts, its checks and the product it saves.

// "PCS", "KG", "BOX", "LTR", "MTR", "Other": the unit drop-down in order.
const QStringList &productUnitChoices();

struct ProductForm final
{
    QString name{};
    QString unitChoice = QStringLiteral("PCS"); // one of productUnitChoices()
    QString customUnit{};                       // used while "Other" is chosen
    QString minimumStockLevel = QStringLiteral("0.0");
    QString description{};

    // The fields of an edit form: a unit among the first five choices (in any case) is chosen, any other
    // goes to the custom unit in upper case; the level as plain number text.
    static ProductForm of(const ProductModel &product);
};

struct ProductFormProblems final
{
    std::optional<QString> name{};
    std::optional<QString> customUnit{};
    std::optional<QString> minimumStockLevel{};

    bool ok() const { return !name && !customUnit && !minimumStockLevel; }
    bool operator==(const ProductFormProblems &) const = default;
};

ProductFormProblems checkProductForm(const ProductForm &form);

// The minimum stock level field read as a number. Blank or letters give 0; a level that is negative, not
// finite ("inf", "nan") or beyond what a real holds ("1e400") is refused with a message.
struct MinimumStockLevelReading final
{
    double value = 0.0;
    std::optional<QString> problem{};
};
MinimumStockLevelReading readMinimumStockLevel(const QString &text);

// "SKU-" and the clock's time in milliseconds since the epoch.
QString newProductSku();

// The product a checked form saves. Name and description trimmed, the unit chosen (for "Other" the
// trimmed custom text in upper case, "PCS" when empty), the level as read. An edited product keeps its
// id, SKU, category, price, active flag and creation time; a new one gets a new SKU, no category, price 0,
// active, created now. Updated now.
ProductModel productFromForm(const ProductForm &form,
                             const std::optional<ProductModel> &edited = std::nullopt);
