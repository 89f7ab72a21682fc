/*
 * A graphics effect whose setters each store one property and request a repaint. draw() paints the
 * widget's pixmap with the stored opacity, offset and scale about its centre, over a shadow made
 * of stacked outlines. The offset and shadow setters also refresh the bounding rect, since both
 * widen the painted area.
 */
#include "components/motion_effect.h"

#include <QPainter>
#include <QPainterPath>

MotionEffect::MotionEffect(QObject *parent)
    : QGraphicsEffect(parent)
{}

void MotionEffect::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void MotionEffect::setOffset(QPointF offset)
{
    m_offset = offset;
    updateBoundingRect();
    update();
}

void MotionEffect::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void MotionEffect::setShadow(qreal strength, qreal radius, qreal cornerRadius)
{
    m_shadow = strength;
    m_shadowRadius = radius;
    m_cornerRadius = cornerRadius;
    updateBoundingRect();
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    // The rect is padded by the shadow's reach plus 4 px on every side and joined with the moved
    // copy; a radius of 18 pads 22 px.
    const qreal pad = m_shadowRadius + 4;
    return rect.adjusted(-pad, -pad, pad, pad).united(rect.translated(m_offset));
}

void MotionEffect::draw(QPainter *painter)
{
    // A fully faded widget is skipped before its pixmap is even fetched.
    if (m_opacity <= 0.001)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(m_opacity);
    const QPointF centre = source.center();
    // The translate, scale and translate back make the scaling happen about the source's centre;
    // the offset then moves the result.
    painter->translate(m_offset + centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    if (m_shadow > 0.001) {
        // Stacked translucent outlines read as a soft blur without an image filter.
        painter->setPen(Qt::NoPen);
        const int steps = 8;
        for (int i = steps; i >= 1; --i) {
            const qreal grow = m_shadowRadius * i / steps;
            QColor c(76, 37, 201);
            // Each of the 8 layers has alpha 0.018 times the strength. Near the card they overlap
            // up to 8 deep (0.144 at full strength), so the shadow thins outward.
            c.setAlphaF(0.018 * m_shadow);
            QPainterPath path;
            // Each layer grows 0.6 of its step sideways, 0.3 upward and the full step downward, so
            // the shadow falls mostly below the card.
            path.addRoundedRect(source.adjusted(-grow * 0.6, -grow * 0.3, grow * 0.6, grow),
                                m_cornerRadius + grow, m_cornerRadius + grow);
            painter->drawPath(path);
        }
    }
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
