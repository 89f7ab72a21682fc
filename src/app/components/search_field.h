#pragma once

#include <QLineEdit>

#include <functional>

// The list search field: 300 × 42 with a magnifier in front; every change of the text is reported.
class SearchField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)

public:
    SearchField(const QString &hint, std::function<void(const QString &)> onChanged,
                QWidget *parent = nullptr);
};
