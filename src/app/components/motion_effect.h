#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget faded, moved and scaled about its centre, over an optional soft shadow: the entrance
// and hover motions of cards and the sidebar.
class MotionEffect final : public QGraphicsEffect
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionEffect)

public:
    explicit MotionEffect(QObject *parent = nullptr);

    void setOpacity(qreal opacity);
    void setOffset(QPointF offset);
    void setScale(qreal scale);
    // 0: no shadow; 1: full shadow of the given radius.
    void setShadow(qreal strength, qreal radius = 18, qreal cornerRadius = 16);

    qreal opacity() const { return m_opacity; }
    QPointF offset() const { return m_offset; }
    qreal scale() const { return m_scale; }
    qreal shadowStrength() const { return m_shadow; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    qreal m_opacity = 1.0;
    QPointF m_offset;
    qreal m_scale = 1.0;
    qreal m_shadow = 0.0;
    qreal m_shadowRadius = 18;
    qreal m_cornerRadius = 16;
};
