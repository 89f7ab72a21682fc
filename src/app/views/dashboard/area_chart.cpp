/*
 * Draws a small series of values as a smoothed, tinted line with labels under the points. pointAt
 * maps an index and value to pixels inside the side and top margins. labelledIndices thins the
 * labels to what fits the current width. paintEvent combines them into the fill, the line and the
 * labels. setSeries replaces values, labels and colour together and schedules a repaint.
 */
#include "views/dashboard/area_chart.h"

#include "components/app_theme.h"
#include "views/dashboard/dashboard_style.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// Room at the plot's sides so the line's ends and the first and last labels are not cut.
constexpr qreal kSide = 6;
// Space above the plot so the 2.2-pixel pen at the highest point is not clipped.
constexpr qreal kTop = 3;
} // namespace

AreaChart::AreaChart(QWidget *parent)
    : QWidget(parent)
    , m_color(AppTheme::primary())
{
    setObjectName(QStringLiteral("AreaChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height is fixed at 68 pixels, plot plus label row; only the width follows the layout.
    setFixedHeight(kPlotHeight + kLabelHeight);
}

void AreaChart::setSeries(const QList<double> &values, const QStringList &labels, const QColor &color)
{
    m_values = values;
    m_labels = labels;
    m_color = color;
    update();
}

QString AreaChart::labelAt(int index) const
{
    // Indices outside the values give an empty string; a value with no matching label falls back
    // to its index number.
    if (index < 0 || index >= m_values.size())
        return {};
    return index < m_labels.size() ? m_labels[index] : QString::number(index);
}

QList<int> AreaChart::labelledIndices() const
{
    QList<int> indices;
    const int count = int(m_values.size());
    if (count == 0)
        return indices;
    const QFontMetrics fm(dashboard_style::pixelFont(font(), 10, QFont::Medium));
    // A slot is the width of two digits plus 8 pixels of space, sized for day-of-month labels.
    const qreal slot = fm.horizontalAdvance(QStringLiteral("00")) + 8;
    const qreal span = std::max<qreal>(1, width() - 2 * kSide);
    int step = 1;
    if (count > 1)
        step = std::max(1, int(std::ceil(slot / (span / (count - 1)))));
    for (int i = 0; i < count; i += step)
        indices << i;
    return indices;
}

QPointF AreaChart::pointAt(int index, qreal top, qreal bottom, qreal maximum) const
{
    const int count = int(m_values.size());
    const qreal span = width() - 2 * kSide;
    // A single value sits at the centre of the span.
    const qreal x = count > 1 ? kSide + span * index / (count - 1) : kSide + span / 2;
    // Values are scaled to the maximum and clamped to 0 to 1, so negatives lie on the bottom edge;
    // a maximum of zero puts every point on the bottom.
    const qreal share = maximum > 0 ? std::clamp(m_values[index] / maximum, 0.0, 1.0) : 0.0;
    return {x, bottom - (bottom - top) * share};
}

QSize AreaChart::sizeHint() const
{
    return {240, kPlotHeight + kLabelHeight};
}

QSize AreaChart::minimumSizeHint() const
{
    return {80, kPlotHeight + kLabelHeight};
}

void AreaChart::paintEvent(QPaintEvent *)
{
    const int count = int(m_values.size());
    if (count == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal top = kTop;
    const qreal bottom = kPlotHeight - 1;
    const double highest = *std::max_element(m_values.begin(), m_values.end());
    // Headroom above the highest day, so the line's peak is not flattened against the top.
    const qreal maximum = highest > 0 ? highest * 1.08 : 0;

    QPainterPath line;
    // One value cannot form a curve, so it is drawn as a level line across the whole width at its
    // height.
    if (count == 1) {
        const QPointF only = pointAt(0, top, bottom, maximum);
        line.moveTo(kSide, only.y());
        line.lineTo(width() - kSide, only.y());
    } else {
        QPointF previous = pointAt(0, top, bottom, maximum);
        line.moveTo(previous);
        for (int i = 1; i < count; ++i) {
            const QPointF next = pointAt(i, top, bottom, maximum);
            // Level tangents at every point: smooth, and never beyond the values it joins.
            const qreal half = (next.x() - previous.x()) / 2;
            // Both control points are level with their end points, half the gap inward, so each
            // segment rises or falls between the two values only.
            line.cubicTo(previous + QPointF(half, 0), next - QPointF(half, 0), next);
            previous = next;
        }
    }

    // The area closes the line straight down to the bottom at the last point, across to below the
    // first, and back up.
    QPainterPath area = line;
    area.lineTo(line.currentPosition().x(), bottom);
    area.lineTo(line.elementAt(0).x, bottom);
    area.closeSubpath();
    QLinearGradient tint(0, top, 0, bottom);
    tint.setColorAt(0, dashboard_style::withAlpha(m_color, 0.30));
    tint.setColorAt(1, dashboard_style::withAlpha(m_color, 0.02));
    p.fillPath(area, tint);

    p.setPen(QPen(m_color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);

    const QFont labelFont = dashboard_style::pixelFont(font(), 10, QFont::Medium);
    const QFontMetricsF metrics(labelFont);
    p.setFont(labelFont);
    p.setPen(AppTheme::faintText());
    for (int index : labelledIndices()) {
        const QString label = labelAt(index);
        const qreal x = pointAt(index, top, bottom, maximum).x();
        const qreal w = metrics.horizontalAdvance(label) + 2;
        // Centred under its point, moved in only as far as the edge needs.
        const qreal left = std::clamp(x - w / 2, 0.0, std::max(0.0, width() - w));
        p.drawText(QRectF(left, kPlotHeight, w, kLabelHeight), Qt::AlignCenter, label);
    }
}
