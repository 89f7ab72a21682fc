#pragma once

#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class QPushButton;

struct PageHeaderOptions
{
    QString actionLabel; // no button when empty
    std::function<void()> onAction;
    QString actionIcon = QStringLiteral("add");
    QWidget *trailing = nullptr; // taken over
};

// The title block at the top of a screen's body: title and subtitle, an optional trailing control and an
// optional filled action button (a plus sign unless another icon is given).
class PageHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageHeader)

public:
    using Options = PageHeaderOptions;

    PageHeader(const QString &title, const QString &subtitle, Options options = {},
               QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QPushButton *actionButton() const { return m_action; }

private:
    ElidedLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_action = nullptr;
};
