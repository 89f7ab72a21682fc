/*
 * Draws and animates a half-circle gauge with a percentage and a caption. GaugePainter is a small
 * value type that holds a clamped fraction and two colours and draws the track and arc for a given
 * size. SemiCircleGauge keeps a target set by setFraction, and play animates from 0 to that
 * target. Each animation value passes through show, which swaps in a new painter and repaints only
 * when the fraction differs. paintEvent draws the arc first, then the text stacked above the arc's
 * centre.
 */
#include "views/dashboard/semi_circle_gauge.h"

#include "components/app_theme.h"
#include "components/motion.h"
#include "views/dashboard/dashboard_style.h"

#include <QConicalGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
double clampFraction(double fraction)
{
    // The NaN check is needed because std::clamp compares with < and would pass NaN through
    // unchanged. Examples: 1.4 gives 1, -0.2 gives 0, and NaN gives 0.
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}
} // namespace

GaugePainter::GaugePainter(double fraction, QColor track, QColor arc)
    : m_fraction(clampFraction(fraction))
    , m_track(std::move(track))
    , m_arc(std::move(arc))
{}

QPointF GaugePainter::centre(const QSizeF &size)
{
    // For the fixed 170 x 105 widget, the centre is (85, 97) and the radius 75. The top of the arc
    // then sits at y 22, leaving room for half of the 13 px stroke.
    return {size.width() / 2, size.height() - 8};
}

qreal GaugePainter::radius(const QSizeF &size)
{
    return size.width() / 2 - 10;
}

void GaugePainter::paint(QPainter &painter, const QSizeF &size) const
{
    const QPointF c = centre(size);
    const qreal r = radius(size);
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles anticlockwise in 1/16 degree: start at the left end (180 degrees) and sweep
    // clockwise over the top.
    painter.setPen(QPen(m_track, kStroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(circle, 180 * 16, -180 * 16);
    // A fraction of exactly 0 skips the arc, so the round cap does not leave a coloured dot at the
    // left end.
    if (m_fraction > 0) {
        // With the gradient's angle at 0, stop 0.5 falls at the left end of the track. The arc is
        // therefore lightest where it starts and darkens towards the right.
        QConicalGradient shade(c, 0);
        shade.setColorAt(0.0, m_arc.darker(135));
        shade.setColorAt(0.5, m_arc.lighter(125));
        shade.setColorAt(1.0, m_arc.darker(135));
        painter.setPen(QPen(QBrush(shade), kStroke, Qt::SolidLine, Qt::RoundCap));
        // The negative span sweeps clockwise. A fraction of 0.5 gives -1440 sixteenths, a 90
        // degree arc that ends at the top.
        painter.drawArc(circle, 180 * 16, -int(std::lround(m_fraction * 180 * 16)));
    }
    painter.restore();
}

SemiCircleGauge::SemiCircleGauge(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_painter(0.0, AppTheme::primarySoft(), AppTheme::primary())
{
    setObjectName(QStringLiteral("SemiCircleGauge"));
    setFixedSize(kWidth, kHeight);
    m_animation->setDuration(motion::duration(kDurationMs));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { show(value.toDouble()); });
    // The last frame lands exactly on the target, whatever the curve's rounding.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { show(m_target); });
}

void SemiCircleGauge::setFraction(double fraction)
{
    // The running animation is stopped first so that a late valueChanged cannot overwrite the
    // reset to 0.
    m_animation->stop();
    m_target = clampFraction(fraction);
    show(0.0);
}

void SemiCircleGauge::play()
{
    m_animation->stop();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(m_target);
    // The gauge jumps back to 0 before starting, so replaying while a value is shown does not
    // flash the old value.
    show(0.0);
    m_animation->start();
}

bool SemiCircleGauge::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QString SemiCircleGauge::percentText(double fraction)
{
    // The small allowance keeps 0.29 * 100 = 28.999... at 29.
    return QString::number(int(std::floor(clampFraction(fraction) * 100 + 1e-9))) + QLatin1Char('%');
}

QString SemiCircleGauge::percentText() const
{
    return percentText(fraction());
}

void SemiCircleGauge::show(double fraction)
{
    const GaugePainter next(fraction, AppTheme::primarySoft(), AppTheme::primary());
    // shouldRepaint compares only fractions, so a painter with new colours but the same fraction
    // is not swapped in.
    if (!next.shouldRepaint(m_painter))
        return;
    m_painter = next;
    update();
}

void SemiCircleGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_painter.paint(p, size());
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c = GaugePainter::centre(size());
    p.setFont(dashboard_style::pixelFont(font(), 26, QFont::Bold));
    p.setPen(AppTheme::text());
    // The percentage fills a 34 px band ending at the arc's centre line, and the caption fills a
    // 16 px band just above it.
    const QRectF percent(0, c.y() - 34, width(), 34);
    p.drawText(percent, Qt::AlignHCenter | Qt::AlignBottom, percentText());
    p.setFont(dashboard_style::pixelFont(font(), 11, QFont::DemiBold));
    p.setPen(AppTheme::mutedText());
    p.drawText(QRectF(0, percent.top() - 16, width(), 16), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Profit Rate"));
}
