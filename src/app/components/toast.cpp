/*
 * Shows a short message as a child of the window's overlay host. show() builds the toast, places
 * it centred near the bottom, fades it in, and after the given time fades it out and deletes it.
 * The toast lets mouse input through, filters its host's resize events to place itself again, and
 * paints a rounded rectangle in a colour picked from its kind and stored as a dynamic property.
 */
#include "components/toast.h"

#include "components/app_theme.h"
#include "components/material_icon.h"
#include "components/motion.h"
#include "components/overlay_host.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
constexpr int kBottomMargin = 28;
}

Toast *Toast::show(QWidget *anchor, const QString &text, Kind kind, int milliseconds)
{
    QWidget *host = overlayHost(anchor);
    // With no overlay host nothing is shown, and the caller receives null.
    if (!host)
        return nullptr;
    auto *toast = new Toast(host, text, kind);
    toast->place();
    // Qualified because the static Toast::show hides the inherited member function of the same
    // name.
    toast->QWidget::show();
    toast->raise();

    auto *fade = new QGraphicsOpacityEffect(toast);
    toast->setGraphicsEffect(fade);
    // Both animations are parented to the toast and delete themselves when stopped, so none
    // outlives it.
    auto *in = new QPropertyAnimation(fade, "opacity", toast);
    in->setDuration(motion::duration(180));
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    in->start(QAbstractAnimation::DeleteWhenStopped);
    // The toast is the timer's context; if it is destroyed first, the callback never runs.
    QTimer::singleShot(milliseconds, toast, [toast, fade] {
        auto *out = new QPropertyAnimation(fade, "opacity", toast);
        out->setDuration(motion::duration(220));
        out->setStartValue(1.0);
        out->setEndValue(0.0);
        // Deletion waits for the fade-out to finish, so the toast stays until it is fully
        // transparent.
        QObject::connect(out, &QAbstractAnimation::finished, toast, &QObject::deleteLater);
        out->start(QAbstractAnimation::DeleteWhenStopped);
    });
    return toast;
}

Toast::Toast(QWidget *host, const QString &text, Kind kind)
    : QWidget(host)
    , m_text(text)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("Toast"));
    // Clicks pass through to the screen underneath the message.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor accent = kind == Kind::Success   ? AppTheme::success()
                          : kind == Kind::Error   ? AppTheme::error()
                          : kind == Kind::Warning ? AppTheme::warningText()
                                                  : AppTheme::primary();
    const QString iconName = kind == Kind::Success   ? QStringLiteral("check_circle")
                             : kind == Kind::Error   ? QStringLiteral("error_outline")
                             : kind == Kind::Warning ? QStringLiteral("warning_amber")
                                                     : QStringLiteral("info_outline");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 20, 12);
    layout->setSpacing(10);
    layout->addWidget(material_icon::label(iconName, 20, Qt::white, this));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    // Plain text, so any markup in the message is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    layout->addWidget(label, 1);
    setProperty("accent", accent);
    // Watching the host lets the toast centre itself again when the window is resized.
    host->installEventFilter(this);
}

void Toast::place()
{
    QWidget *host = parentWidget();
    // At most 520 px, otherwise the host width less 24 px a side, never under 200. A 600 px host
    // gives 552, capped to 520; a 180 px host gives 132, raised to 200.
    const int width = qMin(520, host->width() - 48);
    setFixedWidth(qMax(width, 200));
    // With the width fixed, adjustSize lets the wrapped label decide the height before the bottom
    // edge is computed.
    adjustSize();
    move((host->width() - this->width()) / 2, host->height() - height() - kBottomMargin);
}

bool Toast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, property("accent").value<QColor>());
}
