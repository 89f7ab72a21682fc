#include "components/search_field.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

SearchField::SearchField(const QString &hint, std::function<void(const QString &)> onChanged, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("SearchField"));
    setPlaceholderText(hint);
    setFixedSize(300, 42);
    setClearButtonEnabled(true);
    addAction(material_icon::icon(QStringLiteral("search"), AppTheme::mutedText(), 18),
              QLineEdit::LeadingPosition);
    if (onChanged)
        connect(this, &QLineEdit::textChanged, this,
                [onChanged = std::move(onChanged)](const QString &text) { onChanged(text); });
}
