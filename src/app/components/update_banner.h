#pragma once

#include <QWidget>

class ElidedLabel;
class QPushButton;
class QToolButton;

// The strip above every workspace screen while a newer version is on offer and the user has not asked
// to be reminded later; otherwise it takes no space.
class UpdateBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateBanner)

public:
    explicit UpdateBanner(QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();

    ElidedLabel *m_text;
    QPushButton *m_view;
    QToolButton *m_close;
};
