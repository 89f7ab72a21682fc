#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A modal dialog drawn inside the window: a dimmed backdrop that takes every click, and a white card
// with a title, an optional close icon, a body and a row of buttons.
class OverlayDialog : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayDialog)

public:
    enum Result
    {
        Rejected = 0,
        Accepted = 1
    };

    // Shows over the window of `anchor`.
    OverlayDialog(QWidget *anchor, const QString &title, int cardWidth, bool closeIcon);

    void open();
    // Closes and deletes the dialog after emitting finished(result).
    void done(int result);
    void accept() { done(Accepted); }
    void reject() { done(Rejected); }

    QWidget *card() const { return m_card; }
    // Keeps the card within this share of the window's height; the body scrolls inside it (forms).
    void setMaximumHeightShare(qreal share);

signals:
    void finished(int result);
    void accepted();
    void rejected();

protected:
    QVBoxLayout *body() const { return m_body; }
    QHBoxLayout *buttons() const { return m_buttons; }
    QPushButton *addButton(const QString &text, const QString &objectName, bool primary, bool danger = false);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    // Sizes the backdrop to the window and centres the card.
    void place();

private:
    QWidget *m_card;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    QHBoxLayout *m_buttons;
    bool m_done = false;
    qreal m_heightShare = 0.9;
};
