/*
 * Draws a faint full ring with a 100° arc over it and turns the arc on a timer. The timer runs
 * only while the widget is shown, so a hidden spinner causes no repaints.
 */
#include "components/busy_spinner.h"

#include <QPainter>

BusySpinner::BusySpinner(int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Each 16 ms tick adds 8°, so one turn takes 45 ticks, about 0.72 s. The modulo keeps the
        // angle in 0–359. The negative start angle below makes the arc move clockwise.
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(2.0, width() / 9.0);
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QColor track = m_color;
    track.setAlphaF(0.25);
    p.setPen(QPen(track, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
