#pragma once

#include <QFrame>

#include <functional>

class QPushButton;

// What a screen shows when it has nothing to list: an icon in a soft circle, a title and a line of help.
class EmptyStateCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStateCard)

public:
    EmptyStateCard(const QString &icon, const QString &title, const QString &text, QWidget *parent = nullptr);

    // A filled button under the text.
    QPushButton *addAction(const QString &label, std::function<void()> onClick);
};
