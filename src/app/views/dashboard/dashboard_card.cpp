/*
 * Paints a rounded card and drives its motion through one MotionEffect. The entrance, set from
 * outside, controls opacity, vertical offset and scale. The hover value, animated here on pointer
 * enter and leave, controls the shadow values and blends the border colour. applyMotion recomputes
 * the effect from both fields, so any change to either must call it.
 */
#include "views/dashboard/dashboard_card.h"

#include "components/app_theme.h"
#include "components/motion.h"
#include "components/motion_effect.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

DashboardCard::DashboardCard(QWidget *parent, std::optional<int> minimumHeight,
                             std::optional<QLinearGradient> gradient)
    : QFrame(parent)
    , m_gradient(std::move(gradient))
    , m_motion(new MotionEffect(this))
    , m_hoverAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("DashboardCard"));
    if (minimumHeight)
        setMinimumHeight(*minimumHeight);
    setGraphicsEffect(m_motion);
    m_hoverAnimation->setDuration(motion::duration(200));
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hover = value.toReal();
        applyMotion();
        update();
    });
    applyMotion();
}

void DashboardCard::setEntrance(qreal progress)
{
    // Clamping keeps an outside value past the ends from pushing opacity below 0 or scale above
    // full size.
    m_entrance = qBound(0.0, progress, 1.0);
    applyMotion();
}

void DashboardCard::applyMotion()
{
    m_motion->setOpacity(m_entrance);
    // At entrance 0 the card is transparent, 18 pixels low and at 98.5 % scale; at 1 it is opaque,
    // in place and at full size.
    m_motion->setOffset(QPointF(0, 18 * (1 - m_entrance)));
    m_motion->setScale(0.985 + 0.015 * m_entrance);
    // The first two shadow values go from 0.35 and 10 at rest to 1 and 20 under the pointer.
    m_motion->setShadow(0.35 + 0.65 * m_hover, 10 + 10 * m_hover, 18);
}

void DashboardCard::animateHover(qreal target)
{
    m_hoverAnimation->stop();
    // Starting from the current m_hover lets a leave during the enter animation turn back from
    // where it is, without a jump.
    m_hoverAnimation->setStartValue(m_hover);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}

void DashboardCard::enterEvent(QEnterEvent *event)
{
    animateHover(1);
    QFrame::enterEvent(event);
}

void DashboardCard::leaveEvent(QEvent *event)
{
    animateHover(0);
    QFrame::leaveEvent(event);
}

void DashboardCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel border on pixel centres inside the widget, with
    // 18-pixel corners.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    if (m_gradient) {
        QLinearGradient g = *m_gradient;
        // The gradient is stretched diagonally over the current rect at each paint, so it follows
        // resizes; only its colour stops come from the caller.
        g.setStart(rect().topLeft());
        g.setFinalStop(rect().bottomRight());
        p.fillPath(path, g);
    } else {
        p.fillPath(path, AppTheme::surface());
    }
    QColor edge = AppTheme::border();
    const QColor raised = AppTheme::primaryBorder();
    // Blends each channel linearly from the border colour toward primaryBorder by m_hover: at 0.5
    // every channel is halfway.
    edge.setRgbF(edge.redF() + (raised.redF() - edge.redF()) * m_hover,
                 edge.greenF() + (raised.greenF() - edge.greenF()) * m_hover,
                 edge.blueF() + (raised.blueF() - edge.blueF()) * m_hover);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);
}
