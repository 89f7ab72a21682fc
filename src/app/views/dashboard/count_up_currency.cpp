/*
 * Draws an amount that counts up from zero. setValue stores the target and shows 0, then play runs
 * a 0-to-1 eased animation whose progress scales the target into m_shown, and each paint formats
 * m_shown in whole rupees. The font size is fitted to the final amount, not the shown one, so the
 * type keeps one size for the whole count. setValue must come before play, and play alone recounts
 * the current value from 0.
 */
#include "views/dashboard/count_up_currency.h"

#include "components/app_theme.h"
#include "components/motion.h"
#include "format/money.h"
#include "views/dashboard/dashboard_style.h"

#include <QPainter>
#include <QVariantAnimation>

CountUpCurrency::CountUpCurrency(int pixelSize, QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
    , m_pixelSize(pixelSize)
    , m_color(AppTheme::text())
{
    setObjectName(QStringLiteral("CountUpCurrency"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed once, from the bold line height at the requested pixel size plus two
    // pixels, so shrinking the font later never changes it.
    setFixedHeight(QFontMetrics(dashboard_style::pixelFont(font(), m_pixelSize, QFont::Bold)).height() + 2);
    m_animation->setDuration(motion::duration(kDurationMs));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // The eased progress scales the target: a value of 1000 at progress 0.5 shows 500.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_shown = m_value * progress.toDouble();
        update();
    });
    // The end value, also when the animation is switched off and runs for no time at all.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_shown = m_value;
        update();
    });
}

void CountUpCurrency::setValue(double value)
{
    // Stopping first keeps a running count from carrying on with the new value, so 0 stays shown
    // until play().
    m_animation->stop();
    m_value = value;
    m_shown = 0.0;
    // The size hint depends on the formatted value's width, so the layout must ask again.
    updateGeometry();
    update();
}

void CountUpCurrency::play()
{
    m_animation->stop();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_shown = 0.0;
    m_animation->start();
}

QString CountUpCurrency::text() const
{
    return formatRupeesWhole(m_shown);
}

bool CountUpCurrency::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void CountUpCurrency::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QFont CountUpCurrency::fittedFont() const
{
    QFont f = dashboard_style::pixelFont(font(), m_pixelSize, QFont::Bold);
    const QString widest = formatRupeesWhole(m_value);
    // Steps down a pixel at a time until the final amount fits the width: with pixelSize 28 and
    // room only at 22, sizes 28 down to 22 are tried. The smallest size tried is 13, which is kept
    // even if it does not fit.
    for (int size = m_pixelSize; size > 12; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(widest) <= width())
            break;
    }
    return f;
}

QSize CountUpCurrency::sizeHint() const
{
    const QFont f = dashboard_style::pixelFont(font(), m_pixelSize, QFont::Bold);
    return {QFontMetrics(f).horizontalAdvance(formatRupeesWhole(m_value)) + 4, height()};
}

QSize CountUpCurrency::minimumSizeHint() const
{
    // The 60-pixel floor lets layouts squeeze the widget; fittedFont then shrinks the type.
    return {60, height()};
}

void CountUpCurrency::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fittedFont());
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}
