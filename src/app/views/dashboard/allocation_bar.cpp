/*
 * Paints three rounded segments side by side, 4 pixels apart, with widths proportional to three
 * shares. setShares stores new shares and schedules a repaint. segmentRects holds all the
 * geometry, and paintEvent draws exactly those rectangles.
 */
#include "views/dashboard/allocation_bar.h"

#include <QPainter>

namespace {
constexpr qreal kGap = 4;
} // namespace

AllocationBar::AllocationBar(std::array<QColor, 3> colors, QWidget *parent)
    : QWidget(parent)
    , m_colors(std::move(colors))
{
    setObjectName(QStringLiteral("AllocationBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AllocationBar::setShares(const std::array<int, 3> &shares)
{
    m_shares = shares;
    update();
}

QList<QRectF> AllocationBar::segmentRects() const
{
    qreal total = 0;
    for (int share : m_shares)
        total += qMax(0, share);
    // Two gaps are subtracted from the width; the clamp keeps room at zero when the widget is
    // narrower than the gaps.
    const qreal room = qMax<qreal>(0, width() - kGap * (m_shares.size() - 1));
    QList<QRectF> rects;
    qreal x = 0;
    for (int share : m_shares) {
        // Negative shares count as zero, and all-zero shares split the room into equal thirds. At
        // width 208 the room is 200, so shares 1, 1, 2 give widths 50, 50 and 100 starting at x 0,
        // 54 and 108.
        const qreal w = total > 0 ? room * qMax(0, share) / total : room / m_shares.size();
        rects << QRectF(x, 0, w, kHeight);
        x += w + kGap;
    }
    return rects;
}

void AllocationBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        p.setBrush(m_colors[i]);
        // Half of the smaller of width and height, so a segment narrower than 10 pixels still
        // rounds into a pill rather than overlapping corners.
        const qreal radius = qMin(rects[i].width(), qreal(kHeight)) / 2;
        p.drawRoundedRect(rects[i], radius, radius);
    }
}
