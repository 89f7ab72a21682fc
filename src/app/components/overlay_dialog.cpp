/*
 * Builds a modal overlay as a child of the overlay host: a full-size backdrop that paints the
 * scrim and swallows presses, and a fixed-width card with a title row, a scrolling body and a
 * button row. Subclasses fill body() and call addButton(). open() places, shows and animates the
 * card in; done() hides the dialog, emits once and deletes it. place() keeps the card centred and
 * the body within its height share, and runs again on host resizes and body layout changes through
 * the event filter.
 */
#include "components/overlay_dialog.h"

#include "components/app_theme.h"
#include "components/material_icon.h"
#include "components/motion.h"
#include "components/motion_effect.h"
#include "components/overlay_host.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

OverlayDialog::OverlayDialog(QWidget *anchor, const QString &title, int cardWidth, bool closeIcon)
    : QWidget(overlayHost(anchor))
    , m_card(new QWidget(this))
    , m_scroll(new QScrollArea(m_card))
    , m_body(nullptr)
    , m_buttons(nullptr)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // Hidden until open(), so it is shown only after place() has sized it.
    hide();

    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(
        QStringLiteral("QWidget#dialogCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name()));
    m_card->setFixedWidth(cardWidth);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(0);

    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto *titleLabel = new QLabel(title, m_card);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: 700; color: %1; background: transparent; border: none;")
            .arg(AppTheme::text().name()));
    titleRow->addWidget(titleLabel, 1);
    if (closeIcon) {
        auto *close = new QToolButton(m_card);
        close->setObjectName(QStringLiteral("closeIcon"));
        close->setCursor(Qt::PointingHandCursor);
        close->setIcon(material_icon::icon(QStringLiteral("close"), AppTheme::mutedText(), 20));
        close->setIconSize(QSize(20, 20));
        close->setFixedSize(32, 32);
        close->setToolTip(QStringLiteral("Close"));
        close->setStyleSheet(
            QStringLiteral("QToolButton { border: none; border-radius: 16px; background: transparent; }"
                           "QToolButton:hover { background: %1; }")
                .arg(AppTheme::primarySoft().name()));
        // The close icon rejects, as Escape does.
        connect(close, &QToolButton::clicked, this, &OverlayDialog::reject);
        titleRow->addWidget(close, 0, Qt::AlignTop);
    }
    layout->addLayout(titleRow);
    layout->addSpacing(16);

    // The body scrolls when the card would not fit the window (long forms on a small screen).
    m_scroll->setObjectName(QStringLiteral("dialogBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea#dialogBody, QScrollArea#dialogBody > QWidget > QWidget"
                       " { background: transparent; border: none; }"));
    auto *bodyWidget = new QWidget(m_scroll);
    bodyWidget->setObjectName(QStringLiteral("dialogBodyContent"));
    m_body = new QVBoxLayout(bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_scroll->setWidget(bodyWidget);
    layout->addWidget(m_scroll);
    layout->addSpacing(24);

    m_buttons = new QHBoxLayout();
    m_buttons->setSpacing(10);
    // The stretch comes first, so buttons added later sit at the right in the order added.
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);

    // Host resizes re-place the backdrop and card; layout requests from the body refit the card's
    // height.
    parentWidget()->installEventFilter(this);
    bodyWidget->installEventFilter(this);
}

QPushButton *OverlayDialog::addButton(const QString &text, const QString &objectName, bool primary,
                                      bool danger)
{
    auto *button = new QPushButton(text, m_card);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    // A danger button gets the red style whether or not it is primary. A plain secondary button
    // gets the "secondary" property for the stylesheet, and a primary keeps the default look.
    if (danger) {
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; }"
                           "QPushButton:hover { background: %2; border-color: %2; }")
                .arg(AppTheme::errorStrong().name(), AppTheme::errorStrong().darker(115).name()));
    } else if (!primary) {
        button->setProperty("secondary", true);
    }
    m_buttons->addWidget(button);
    return button;
}

void OverlayDialog::open()
{
    // place() runs before show() so the first frame has the right geometry; raise() puts the
    // dialog above widgets already on the host.
    place();
    show();
    raise();
    // The card rises into place as the backdrop darkens.
    auto *motion = new MotionEffect(m_card);
    motion->setShadow(1.0, 28, 20);
    m_card->setGraphicsEffect(motion);
    auto *anim = new QVariantAnimation(this);
    // With motion off the duration is 0, so the card appears at once, opaque and in place.
    anim->setDuration(motion::duration(160));
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // t runs from 0 to 1, fading the card in while it rises from 12 px below to its place; at t =
    // 0.5 it is 6 px low. m_card as context ties the connection to the card's lifetime.
    connect(anim, &QVariantAnimation::valueChanged, m_card, [motion](const QVariant &v) {
        const qreal t = v.toReal();
        motion->setOpacity(t);
        motion->setOffset(QPointF(0, 12 * (1 - t)));
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    // The first field takes the typing; a dialog without fields keeps the focus itself (Esc closes).
    if (QLineEdit *field = m_card->findChild<QLineEdit *>())
        field->setFocus();
    else
        setFocus();
}

void OverlayDialog::done(int result)
{
    // Later calls return at once, so the signals are emitted and deletion is requested at most
    // once.
    if (m_done)
        return;
    m_done = true;
    hide();
    emit finished(result);
    if (result == Accepted)
        emit accepted();
    else
        emit rejected();
    // Deletion is deferred, so slots on the signals above, and code running after done() such as
    // MessageBox::choose, still see a live object.
    deleteLater();
}

void OverlayDialog::setMaximumHeightShare(qreal share)
{
    m_heightShare = share;
    if (isVisible())
        place();
}

void OverlayDialog::place()
{
    setGeometry(parentWidget()->rect());
    // The body as tall as its content, unless the card would then outgrow its share of the window.
    const int content = m_scroll->widget()->sizeHint().height();
    // The card height not taken by the scroll area: margins, title row, spacings and buttons.
    const int chrome = m_card->sizeHint().height() - m_scroll->sizeHint().height();
    const int limit = int(height() * m_heightShare) - chrome;
    // Content height clamped to the limit, never below 80. Window 600, share 0.9 and chrome 160
    // give a limit of 380: content of 500 becomes 380 and scrolls, content of 50 becomes 80.
    m_scroll->setFixedHeight(std::max(80, std::min(content, limit)));
    m_card->adjustSize();
    // Centred both ways, but never closer than 16 px to the top when the card is taller than the
    // window.
    m_card->move((width() - m_card->width()) / 2, qMax(16, (height() - m_card->height()) / 2));
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // A message shown or hidden in the body changes its height: fit the card again.
    if (watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest && isVisible())
        QMetaObject::invokeMethod(this, &OverlayDialog::place, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the backdrop is painted here; the card draws itself through its stylesheet.
    p.fillRect(rect(), AppTheme::scrim());
}

void OverlayDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the backdrop go nowhere, as with any modal dialog.
    event->accept();
}
