#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// One dot per insight line: the selected one long and bright, the others short and dim. Clicking a dot
// emits its index; the selection itself changes only through setSelected().
class InsightDots final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsightDots)

public:
    explicit InsightDots(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(int index);
    int selected() const { return m_selected; }
    // Where dot `index` is drawn once the selection has settled; its click area is a little larger.
    QRectF dotRect(int index) const;

    QSize sizeHint() const override;

signals:
    void dotClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRectF dotRectAt(int index, qreal position) const;
    int dotAt(const QPointF &point) const;

    QVariantAnimation *m_animation;
    int m_count = 0;
    int m_selected = 0;
    qreal m_position = 0; // the selection as drawn, between dots while it moves
};
