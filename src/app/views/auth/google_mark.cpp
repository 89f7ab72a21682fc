#include "views/auth/google_mark.h"

#include <QPainter>

namespace {
const QColor kRed(0xEA, 0x43, 0x35);
const QColor kBlue(0x42, 0x85, 0xF4);
const QColor kYellow(0xFB, 0xBC, 0x05);
const QColor kGreen(0x34, 0xA8, 0x53);
} // namespace

GoogleMark::GoogleMark(int size, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GoogleMark"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GoogleMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal stroke = side * 0.2;
    const QRectF ring = QRectF(0, 0, side, side).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const auto arc = [&](const QColor &color, qreal startDegrees, qreal spanDegrees) {
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ring, int(startDegrees * 16), int(spanDegrees * 16));
    };
    // Angles counter-clockwise from three o'clock; the opening of the G is at the upper right.
    arc(kRed, 42, 106);    // top
    arc(kYellow, 148, 66); // left
    arc(kGreen, 214, 100); // bottom
    arc(kBlue, 314, 46);   // lower right, up to the bar
    // The bar from the centre to the right edge.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(side / 2, side / 2 - stroke / 2, side / 2 - 0.3, stroke));
}
