/*
 * Builds a summary tile as a vertical layout: a title row with an optional tinted icon square, a
 * large value drawn by the private FitText widget, and an optional bottom row with a coloured
 * trend chip and a subtitle. The options choose which parts appear, and any invalid colour falls
 * back to a theme colour. The accessors keep no pointers; they find the title label and the value
 * widget again by object name, so those names must stay unique among the card's children.
 */
#include "components/stat_card.h"

#include "components/app_theme.h"
#include "components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Large text that shrinks to stay on one line within the tile's width.
class FitText final : public QWidget
{
public:
    FitText(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
        setObjectName(QStringLiteral("value"));
        // Ignored horizontally so the layout never widens the tile to fit long text; the paint
        // code shrinks the font instead, and the height stays fixed at 38 px.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(38);
    }
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        m_text = text;
        // Only schedules a repaint, where the font size is worked out again for the new text.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font();
        f.setWeight(QFont::Bold);
        // Tries sizes from 28 px downward and stops at the first whose advance fits the current
        // width. Example: text 200 px wide at 28 px in a 150 px tile is drawn at the first smaller
        // size whose advance is at most 150. Size 10 is never measured; if nothing larger fits,
        // the text is drawn at 10 px and whatever still overflows is cut off at the widget's edge.
        int size = 28;
        for (; size > 10; --size) {
            f.setPixelSize(size);
            if (QFontMetrics(f).horizontalAdvance(m_text) <= width())
                break;
        }
        f.setPixelSize(size);
        p.setFont(f);
        p.setPen(AppTheme::text());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

StatCard::StatCard(const QString &title, const QString &value, Options options, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("StatCard"));
    setProperty("card", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout();
    top->setSpacing(10);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1; border: none;")
                                  .arg(AppTheme::mutedText().name()));
    // Caps the title at two lines of the label's font plus 6 px, so a long wrapping title cannot
    // push the value further down.
    titleLabel->setMaximumHeight(titleLabel->fontMetrics().lineSpacing() * 2 + 6);
    top->addWidget(titleLabel, 1, Qt::AlignTop);
    if (!options.icon.isEmpty()) {
        // Default-constructed colours in the options are invalid, which selects the theme's
        // primary colour and its soft variant.
        const QColor color = options.iconColor.isValid() ? options.iconColor : AppTheme::primary();
        const QColor back =
            options.iconBackground.isValid() ? options.iconBackground : AppTheme::primarySoft();
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(material_icon::pixmap(options.icon, color, 20));
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; border: none;")
                                .arg(back.name(QColor::HexArgb)));
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    layout->addLayout(top);
    layout->addWidget(new FitText(value, this));

    // The bottom row is built only when there is a trend or a subtitle, so a bare tile gets no
    // empty row adding spacing.
    if (!options.trend.isEmpty() || !options.subtitle.isEmpty()) {
        auto *bottom = new QHBoxLayout();
        bottom->setSpacing(8);
        if (!options.trend.isEmpty()) {
            // trendUp picks the green success pair, otherwise the strong error red; the arrow icon
            // below follows the same flag.
            const QColor color = options.trendUp ? AppTheme::success() : AppTheme::errorStrong();
            const QColor back = options.trendUp ? AppTheme::successSoft() : AppTheme::errorSoft();
            auto *chip = new QWidget(this);
            chip->setObjectName(QStringLiteral("trend"));
            // A plain QWidget paints its style-sheet background only with this attribute; the id
            // selector keeps the rule from spreading to the icon and text inside the chip.
            chip->setAttribute(Qt::WA_StyledBackground, true);
            chip->setStyleSheet(
                QStringLiteral("QWidget#trend { background: %1; border-radius: 10px; }").arg(back.name()));
            auto *chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(6, 2, 8, 2);
            chipRow->setSpacing(3);
            chipRow->addWidget(material_icon::label(options.trendUp ? QStringLiteral("trending_up")
                                                                    : QStringLiteral("trending_down"),
                                                    14, color, chip));
            auto *trend = new QLabel(options.trend, chip);
            trend->setObjectName(QStringLiteral("trendText"));
            trend->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 700; border: none;")
                                     .arg(color.name()));
            chipRow->addWidget(trend);
            bottom->addWidget(chip);
        }
        if (!options.subtitle.isEmpty()) {
            auto *subtitle = new QLabel(options.subtitle, this);
            subtitle->setObjectName(QStringLiteral("subtitle"));
            subtitle->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none;")
                                        .arg(AppTheme::mutedText().name()));
            bottom->addWidget(subtitle);
        }
        // The stretch keeps the chip and subtitle packed to the left.
        bottom->addStretch(1);
        layout->addLayout(bottom);
    }
}

QString StatCard::value() const
{
    // Looks the value widget up by object name; the cast relies on the first child named "value"
    // being the FitText made in the constructor.
    return static_cast<FitText *>(findChild<QWidget *>(QStringLiteral("value")))->text();
}

void StatCard::setValue(const QString &value)
{
    static_cast<FitText *>(findChild<QWidget *>(QStringLiteral("value")))->setText(value);
}

QString StatCard::title() const
{
    // findChild searches all descendants and returns the first match, so the title label must be
    // the only child named "title".
    return findChild<QLabel *>(QStringLiteral("title"))->text();
}

void StatCard::setTitle(const QString &title)
{
    findChild<QLabel *>(QStringLiteral("title"))->setText(title);
}
