/*
 * Draws a row of pill-shaped dots. Their widths and brightness follow m_position, a fractional
 * selection that the animation moves toward the index given to setSelected. Painting and
 * hit-testing use this animated position, while dotRect and sizeHint use the settled selection. A
 * click reports the dot under the pointer through dotClicked and leaves the selection unchanged.
 */
#include "views/dashboard/insight_dots.h"

#include "components/motion.h"
#include "views/dashboard/dashboard_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr qreal kDot = 6;
constexpr qreal kLong = 22;
constexpr qreal kGap = 6;
constexpr int kHeight = 16;
} // namespace

InsightDots::InsightDots(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("InsightDots"));
    setFixedHeight(kHeight);
    setMouseTracking(true);
    m_animation->setDuration(motion::duration(220));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
}

void InsightDots::setCount(int count)
{
    // A negative count is treated as zero, which draws nothing and gives a zero width hint.
    m_count = qMax(0, count);
    updateGeometry();
    update();
}

void InsightDots::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    // The animation is stopped and restarted from the current drawn position, so a new selection
    // made mid-move continues from where the dots are instead of jumping.
    m_animation->stop();
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(qreal(index));
    m_animation->start();
}

QRectF InsightDots::dotRectAt(int index, qreal position) const
{
    qreal x = 0;
    const auto widthOf = [position](int i) {
        // A dot stretches from 6 to 22 px as the position nears it. At position 0.5, dots 0 and 1
        // are each 6 + 16 * 0.5 = 14 px wide.
        return kDot + (kLong - kDot) * qMax<qreal>(0, 1 - std::abs(position - i));
    };
    // Each dot starts after all earlier dots plus one 6 px gap apiece, so a growing dot pushes
    // every later dot to the right.
    for (int i = 0; i < index; ++i)
        x += widthOf(i) + kGap;
    return {x, (kHeight - kDot) / 2, widthOf(index), kDot};
}

QRectF InsightDots::dotRect(int index) const
{
    return dotRectAt(index, m_selected);
}

int InsightDots::dotAt(const QPointF &point) const
{
    for (int i = 0; i < m_count; ++i) {
        // Each hit area is widened by half a gap on each side and by 5 px above and below, so
        // neighbouring areas meet and the space between dots still picks a dot.
        if (dotRectAt(i, m_position).adjusted(-kGap / 2, -5, kGap / 2, 5).contains(point))
            return i;
    }
    return -1;
}

QSize InsightDots::sizeHint() const
{
    return {m_count > 0 ? int(std::ceil(dotRectAt(m_count - 1, m_selected).right())) : 0, kHeight};
}

void InsightDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_count; ++i) {
        const qreal nearness = qMax<qreal>(0, 1 - std::abs(m_position - i));
        // Alpha runs from 0.4 for distant dots up to 1.0 for the dot at the drawn position.
        p.setBrush(dashboard_style::withAlpha(Qt::white, 0.4 + 0.6 * nearness));
        const QRectF r = dotRectAt(i, m_position);
        p.drawRoundedRect(r, kDot / 2, kDot / 2);
    }
}

void InsightDots::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(dotAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void InsightDots::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = dotAt(event->position());
        if (index >= 0)
            emit dotClicked(index);
    }
    QWidget::mouseReleaseEvent(event);
}
