/*
 * Paints small status widgets straight with QPainter. StatusPill draws its text centred on a
 * rounded tint of its colour; AvatarBadge draws an upper-case initial on a filled circle.
 * paymentStatusColour maps a bill status to one of the theme colours for such a pill.
 */
#include "components/status_pill.h"

#include "components/app_theme.h"

#include <QPainter>

StatusPill::StatusPill(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    setFont(f);
    // The size is fixed once from the font set just above, so a later font or text change does not
    // resize the pill.
    setFixedSize(sizeHint());
}

QSize StatusPill::sizeHint() const
{
    // 11 px of padding on each side of the text: a word 40 px wide gives a 62 by 24 pill.
    return {QFontMetrics(font()).horizontalAdvance(m_text) + 22, 24};
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_color;
    // An alpha of 28 out of 255 gives a faint wash behind text drawn in the full colour.
    tint.setAlpha(28);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    // A radius of half the height makes both ends fully round.
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

QColor paymentStatusColour(const QString &status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("unpaid") || s == QLatin1String("pending"))
        return AppTheme::errorStrong();
    if (s == QLatin1String("partial"))
        return AppTheme::warningText();
    if (s == QLatin1String("paid"))
        return AppTheme::success();
    return AppTheme::mutedText();
}

QString AvatarBadge::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane takes two UTF-16 units.
    return trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

AvatarBadge::AvatarBadge(const QString &name, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_letter(initialOf(name))
{
    setFixedSize(diameter, diameter);
    QFont f = font();
    // The letter is two fifths of the diameter, so a 40 px badge uses 16 px text.
    f.setPixelSize(diameter * 2 / 5);
    f.setWeight(QFont::Bold);
    setFont(f);
}

void AvatarBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::primarySoft());
    p.drawEllipse(rect());
    p.setPen(AppTheme::primary());
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}
