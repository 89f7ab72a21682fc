/*
 * Paints a pill-shaped chip whose colours and text are read from ConnectivityService's current
 * status on every paint. Each change notice from the service calls refresh(), which updates the
 * size hint and repaints. A left click released inside the chip asks the service to check again,
 * and tooltips are placed under the chip.
 */
#include "components/network_status_indicator.h"

#include "components/app_theme.h"
#include "services/connectivity_service.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

struct Look
{
    QColor foreground;
    QColor background;
    bool glow;
};

// Checking, and any value outside the listed cases, uses muted text on the soft primary colour
// without glow.
Look lookFor(NetworkStatus status)
{
    switch (status) {
    case NetworkStatus::online:
        return {AppTheme::success(), AppTheme::successSoft(), true};
    case NetworkStatus::offline:
        return {AppTheme::errorStrong(), AppTheme::errorSoft(), false};
    case NetworkStatus::checking:
        break;
    }
    return {AppTheme::mutedText(), AppTheme::primarySoft(), false};
}

constexpr int kHeight = 30;
constexpr int kDot = 8;

} // namespace

NetworkStatusIndicator::NetworkStatusIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NetworkStatusIndicator"));
    setCursor(Qt::PointingHandCursor);
    // 6 px taller than the chip, leaving the 3 px margin on each side that paintEvent needs for
    // the glow rings.
    setFixedHeight(kHeight + 6);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    connect(&ConnectivityService::instance(), &ChangeNotifier::changed, this,
            &NetworkStatusIndicator::refresh);
    refresh();
}

QString NetworkStatusIndicator::text() const
{
    switch (ConnectivityService::instance().status()) {
    case NetworkStatus::online:
        return QStringLiteral("Online");
    case NetworkStatus::offline:
        return QStringLiteral("Offline");
    case NetworkStatus::checking:
        break;
    }
    return QStringLiteral("Checking...");
}

QString NetworkStatusIndicator::tooltipText() const
{
    const ConnectivityService &monitor = ConnectivityService::instance();
    QString tip = monitor.tooltipLabel();
    // The click hint is added only once lastChecked() holds a value.
    if (monitor.lastChecked())
        tip += QStringLiteral(" (Click to refresh)");
    return tip;
}

void NetworkStatusIndicator::refresh()
{
    // "Checking...", "Online" and "Offline" differ in width, so updateGeometry lets the layout
    // read the new sizeHint.
    updateGeometry();
    update();
}

QSize NetworkStatusIndicator::sizeHint() const
{
    // Text width plus padding, dot, gap and the 6 px margin. Text 40 px wide gives 40 + 14 + 8 + 8
    // + 14 + 6 = 90 px.
    return {fontMetrics().horizontalAdvance(text()) + 14 + kDot + 8 + 14 + 6, kHeight + 6};
}

bool NetworkStatusIndicator::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // Shown below the chip rather than at the pointer.
        QToolTip::showText(mapToGlobal(QPoint(width() / 2 - 40, height() + 4)), tooltipText(), this);
        return true;
    }
    return QWidget::event(event);
}

void NetworkStatusIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the chip, so pressing and then dragging off does not trigger a
    // recheck.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ConnectivityService::instance().recheck();
    QWidget::mouseReleaseEvent(event);
}

void NetworkStatusIndicator::paintEvent(QPaintEvent *)
{
    const Look look = lookFor(ConnectivityService::instance().status());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(3, 3, -3, -3);
    const qreal radius = chip.height() / 2;
    if (look.glow) {
        // Rings 3, 2 and 1 px outside the chip have alpha 0.05, 0.10 and 0.15. Each filled shape
        // also covers the smaller ones, so the halo darkens toward the chip.
        for (int i = 3; i >= 1; --i) {
            QColor halo = look.foreground;
            halo.setAlphaF(0.05 * (4 - i));
            QPainterPath path;
            path.addRoundedRect(chip.adjusted(-i, -i, i, i), radius + i, radius + i);
            p.fillPath(path, halo);
        }
    }
    QPainterPath path;
    path.addRoundedRect(chip, radius, radius);
    p.fillPath(path, look.background);
    QColor edge = look.foreground;
    edge.setAlphaF(0.25);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);

    // An 8 px dot, vertically centred, 12 px inside the left end. The text starts 7 px after the
    // dot and runs to the chip's right edge.
    const QRectF dot(chip.left() + 12, chip.center().y() - kDot / 2.0, kDot, kDot);
    p.setPen(Qt::NoPen);
    p.setBrush(look.foreground);
    p.drawEllipse(dot);
    p.setPen(look.foreground);
    p.drawText(QRectF(dot.right() + 7, chip.top(), chip.right() - dot.right() - 7, chip.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}
