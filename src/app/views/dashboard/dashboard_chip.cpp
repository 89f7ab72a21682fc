/*
 * Paints a pill-shaped chip: a rounded fill with a radius of half the height, then an optional
 * glyph in the theme's icon font, then the text elided to the remaining width. Look sets the
 * sizes: text at pixelSize, the icon box at pixelSize + 3, and a fixed height. Setters that change
 * the width call updateGeometry so the layout reads the new sizeHint. Hover is tracked on enter
 * and leave, but it is drawn, and clicks are emitted, only when the chip is clickable.
 */
#include "views/dashboard/dashboard_chip.h"

#include "components/app_theme.h"
#include "views/dashboard/dashboard_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// Padding on each side, and the gap between icon and text, in pixels.
constexpr int kPadding = 9;
constexpr int kGap = 4;
} // namespace

DashboardChip::DashboardChip(const QString &icon, const QString &text, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_text(text)
    , m_look(look)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFixedHeight(m_look.height);
}

void DashboardChip::setText(const QString &text)
{
    // The same text returns early and skips a relayout.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void DashboardChip::setIcon(const QString &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void DashboardChip::setLook(const Look &look)
{
    m_look = look;
    // The constructor's fixed height came from the old look, so it is reset from the new one.
    setFixedHeight(m_look.height);
    updateGeometry();
    update();
}

void DashboardChip::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QFont DashboardChip::textFont() const
{
    return dashboard_style::pixelFont(font(), m_look.pixelSize, QFont::DemiBold);
}

QSize DashboardChip::sizeHint() const
{
    // Advances are fractional: round up, with a pixel to spare, so a chip at its hint never elides.
    int width = kPadding * 2 + int(std::ceil(QFontMetricsF(textFont()).horizontalAdvance(m_text))) + 1;
    // With 11-pixel text advancing 40.3 pixels the hint is 18 + 41 + 1 = 60, and with an icon 60 +
    // 14 + 4 = 78.
    if (!m_icon.isEmpty())
        width += iconSize() + kGap;
    return {width, m_look.height};
}

QSize DashboardChip::minimumSizeHint() const
{
    // The chip may shrink to padding, an icon box and 24 pixels of text (18 + 14 + 24 = 56 at 11
    // pixels), the icon box counted even without an icon, but never past a hint that is already
    // smaller.
    return {qMin(sizeHint().width(), kPadding * 2 + iconSize() + 24), m_look.height};
}

void DashboardChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const bool hover = m_clickable && m_hovered;
    // An invalid hoverBackground falls back to the normal background, so hovering then shows no
    // change.
    p.fillPath(path, hover && m_look.hoverBackground.isValid() ? m_look.hoverBackground : m_look.background);

    qreal x = kPadding;
    if (!m_icon.isEmpty()) {
        QFont iconFont(AppTheme::iconFontFamily());
        iconFont.setPixelSize(iconSize());
        p.setFont(iconFont);
        p.setPen(m_look.foreground);
        p.drawText(QRectF(x, 0, iconSize(), height()), Qt::AlignCenter, m_icon);
        x += iconSize() + kGap;
    }
    p.setFont(textFont());
    p.setPen(m_look.foreground);
    // The text gets whatever width is left after the icon and the right padding.
    const QRectF textRect(x, 0, width() - x - kPadding, height());
    // Eliding to the width plus half a pixel stops fractional advances from cutting text that is
    // drawn at its hint width.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(textFont()).elidedText(m_text, Qt::ElideRight, textRect.width() + 0.5));
}

void DashboardChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void DashboardChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void DashboardChip::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when the left button is released inside the chip, so dragging out
    // cancels it.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
