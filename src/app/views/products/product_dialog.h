#pragma once

#include "components/overlay_dialog.h"
#include "models/product_model.h"

#include <optional>

class ErrorBanner;
class InputField;
class ProductController;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Adds a product or edits one: name, unit (with a custom unit for "Other"), minimum stock level and
// description. The checks run on saving; a refusal of the store is shown inside the dialog, which stays
// open. Closes with Accepted after a save.
class AddProductDialog final : public OverlayDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddProductDialog)

public:
    AddProductDialog(QWidget *anchor, ProductController &controller,
                     std::optional<ProductModel> product = std::nullopt);

    // Saves as the primary button does; false when a check or the store refused.
    bool save();
    QString errorText() const;

    InputField *nameField() const { return m_name; }
    InputField *unitField() const { return m_unit; }
    InputField *customUnitField() const { return m_customUnit; }
    InputField *minimumField() const { return m_minimum; }
    InputField *descriptionField() const { return m_description; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ProductController &m_controller;
    std::optional<ProductModel> m_product;
    ErrorBanner *m_error;
    InputField *m_name;
    InputField *m_unit;
    InputField *m_customUnit;
    InputField *m_minimum;
    InputField *m_description;
    QPushButton *m_save;
    bool m_saving = false;
};
