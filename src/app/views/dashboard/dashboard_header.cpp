/*
 * Builds the dashboard's top bar as one horizontal row and turns its controls into three signals:
 * a period chosen, a refresh and an ask. Width thresholds decide which optional parts show.
 * fitToWidth runs from the constructor and on every resize, hiding the pulse chip, dropping the
 * period box's calendar mark and swapping the text ask button for a round icon button as the bar
 * narrows. PeriodBox paints its own calendar mark and chevron over a styled combo box whose native
 * arrow is hidden, and its left padding follows the compact flag so the text never sits under the
 * mark.
 */
#include "views/dashboard/dashboard_header.h"

#include "components/app_theme.h"
#include "components/elided_label.h"
#include "components/material_icon.h"
#include "components/network_status_indicator.h"
#include "controllers/dashboard_controller.h"
#include "views/dashboard/dashboard_chip.h"
#include "views/dashboard/dashboard_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

// The period drop-down: a calendar mark in front of the period and a chevron after it. Its list drops
// down below it (not laid over it around the chosen entry, which would reach above the window).
class PeriodBox final : public QComboBox
{
public:
    // Without the calendar mark, for narrow headers.
    void setCompact(bool compact)
    {
        // An unchanged flag returns early, so the style sheet is reapplied only on a real change.
        if (compact == m_compact)
            return;
        m_compact = compact;
        applyStyle();
    }

    explicit PeriodBox(QWidget *parent)
        : QComboBox(parent)
    {
        setObjectName(QStringLiteral("periodBox"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
        // A styled delegate, so the list's item rules below apply.
        setItemDelegate(new QStyledItemDelegate(this));
        applyStyle();
    }

private:
    void applyStyle()
    {
        // The full padding clears the 18-pixel mark drawn from x 10 to 28 and leaves a 6-pixel gap
        // before the text at 34; compact keeps a plain 12.
        const int left = m_compact ? 12 : 34;
        // combobox-popup: 0 drops the list below the box. The zero-size drop-down and arrow hide
        // the native chevron that paintEvent replaces, and the 30-pixel right padding keeps text
        // clear of it. The first arg() call fills %1 to %8 with eight strings, and the second
        // fills the lowest remaining marker, %9, with the padding.
        setStyleSheet(
            QStringLiteral(
                "QComboBox { background: %1; border: 1px solid %2; border-radius: 10px; color: %3;"
                " padding: 0 30px 0 %9px; font-size: 13px; font-weight: 600; combobox-popup: 0; }"
                "QComboBox:hover { border-color: %4; background: %5; }"
                "QComboBox:focus { border: 1px solid %6; padding: 0 30px 0 %9px; }"
                "QComboBox::drop-down { border: none; width: 0; }"
                "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                "QComboBox QAbstractItemView { background: %1; border: 1px solid %2; outline: none;"
                " padding: 4px; selection-background-color: %7; selection-color: %8; }"
                "QComboBox QAbstractItemView::item { min-height: 30px; padding: 0 10px; border-radius: 6px;"
                " color: %3; }"
                "QComboBox QAbstractItemView::item:selected { background: %7; color: %8; }")
                .arg(AppTheme::surface().name(), AppTheme::border().name(), AppTheme::text().name(),
                     AppTheme::primaryBorder().name(), AppTheme::hover().name(), AppTheme::primary().name(),
                     AppTheme::primarySoft().name(), AppTheme::secondary().name())
                .arg(left));
        // The padding changes the hint width, so the layout measures again.
        updateGeometry();
    }

    bool m_compact = false;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints the frame and text first, and the glyphs go on top.
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont icons(AppTheme::iconFontFamily());
        if (!m_compact) {
            icons.setPixelSize(17);
            p.setFont(icons);
            p.setPen(AppTheme::primary());
            // The icon font turns the glyph name into its symbol, drawn in an 18-pixel box
            // starting 10 pixels from the left.
            p.drawText(QRect(10, 0, 18, height()), Qt::AlignCenter, QStringLiteral("calendar_today"));
        }
        icons.setPixelSize(20);
        p.setFont(icons);
        p.setPen(AppTheme::mutedText());
        // The chevron sits in the rightmost 28 pixels, inside the 30-pixel right padding.
        p.drawText(QRect(width() - 28, 0, 20, height()), Qt::AlignCenter, QStringLiteral("expand_more"));
    }
};

} // namespace

DashboardHeader::DashboardHeader(QWidget *parent)
    : QWidget(parent)
    , m_title(new ElidedLabel(QStringLiteral("Executive Dashboard"), this))
    , m_pulse(new DashboardChip(QStringLiteral("auto_awesome"), QStringLiteral("AI Pulse Active"),
                                {AppTheme::primary(), AppTheme::primarySoft(), {}, 11, 26}, this))
    , m_network(new NetworkStatusIndicator(this))
    , m_refresh(new QToolButton(this))
    , m_period(new PeriodBox(this))
    , m_ask(new QPushButton(QStringLiteral("Ask Korvane AI"), this))
    , m_askIcon(new QToolButton(this))
{
    setObjectName(QStringLiteral("DashboardHeader"));
    // 68 pixels high.
    setFixedHeight(68);
    // The header follows the screen's width and sheds parts as it narrows; it never holds the screen wide.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(6);

    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(dashboard_style::pixelFont(m_title->font(), 18, QFont::Bold));
    m_title->setColor(AppTheme::text());
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_title, 0);
    m_pulse->setObjectName(QStringLiteral("pulseActive"));
    // When room runs out the title gives way first; the chips keep their width.
    m_pulse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addSpacing(4);
    row->addWidget(m_pulse);
    // The stretch pushes everything after it to the right edge.
    row->addStretch(1);

    m_network->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_network);

    // One round-button look for the refresh button: a radius of 17 is half its 34-pixel size,
    // making it a circle.
    const QString roundButton =
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 17px; }"
                       "QToolButton:hover { background: %3; border-color: %4; }"
                       "QToolButton:pressed { background: %4; }"
                       "QToolButton:focus { border-color: %4; outline: none; }")
            .arg(AppTheme::surface().name(), AppTheme::border().name(), AppTheme::primarySoft().name(),
                 AppTheme::primaryBorder().name());
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFixedSize(34, 34);
    m_refresh->setIcon(material_icon::icon(QStringLiteral("refresh"), AppTheme::mutedText(), 20));
    m_refresh->setIconSize(QSize(20, 20));
    m_refresh->setStyleSheet(roundButton);
    // Clicks are forwarded straight on as refreshRequested.
    connect(m_refresh, &QToolButton::clicked, this, &DashboardHeader::refreshRequested);
    row->addWidget(m_refresh);

    // The entries are the controller's period texts, and setPeriod later looks up these same
    // texts.
    m_period->addItems(DashboardController::periods());
    // activated fires only on a choice from the user, not on setCurrentIndex, so setPeriod never
    // comes back out as periodChosen.
    connect(m_period, &QComboBox::activated, this,
            [this](int index) { emit periodChosen(m_period->itemText(index)); });
    row->addWidget(m_period);

    m_ask->setObjectName(QStringLiteral("askKorvane"));
    m_ask->setCursor(Qt::PointingHandCursor);
    m_ask->setIcon(material_icon::icon(QStringLiteral("auto_awesome"), Qt::white, 16));
    m_ask->setIconSize(QSize(16, 16));
    m_ask->setFixedHeight(38);
    m_ask->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
            " color: white; border: none; border-radius: 10px; padding: 0 12px;"
            " font-size: 13px; font-weight: 700; outline: none; }"
            "QPushButton:hover, QPushButton:focus { background: %2; }")
            .arg(AppTheme::primary().name(), AppTheme::secondary().name()));
    connect(m_ask, &QPushButton::clicked, this, &DashboardHeader::askRequested);
    row->addWidget(m_ask);

    m_askIcon->setObjectName(QStringLiteral("askKorvaneIcon"));
    m_askIcon->setToolTip(QStringLiteral("Ask Korvane AI"));
    m_askIcon->setCursor(Qt::PointingHandCursor);
    m_askIcon->setFixedSize(38, 38);
    m_askIcon->setIcon(material_icon::icon(QStringLiteral("auto_awesome"), Qt::white, 18));
    m_askIcon->setIconSize(QSize(18, 18));
    // A radius of 19 on a 38-pixel button makes it a circle.
    m_askIcon->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 19px; }"
                       "QToolButton:hover, QToolButton:focus { background: %2; outline: none; }")
            .arg(AppTheme::primary().name(), AppTheme::secondary().name()));
    connect(m_askIcon, &QToolButton::clicked, this, &DashboardHeader::askRequested);
    row->addWidget(m_askIcon);

    // Sets the first visibility before any resize event arrives.
    fitToWidth(width());
}

void DashboardHeader::setPeriod(const QString &period)
{
    // An unknown period leaves the current entry as it is.
    const int index = m_period->findText(period);
    if (index >= 0)
        m_period->setCurrentIndex(index);
}

QString DashboardHeader::period() const
{
    return m_period->currentText();
}

void DashboardHeader::fitToWidth(int width)
{
    // The thresholds act on their own: at width 650 the pulse chip hides (below 680), the box goes
    // compact (below 860) and the full ask button stays (620 or more); at 600 the icon button
    // replaces it as well.
    m_pulse->setVisible(width >= kPulseChipWidth);
    static_cast<PeriodBox *>(m_period)->setCompact(width < kRoomyWidth);
    const bool full = width >= kFullAskWidth;
    m_ask->setVisible(full);
    m_askIcon->setVisible(!full);
}

void DashboardHeader::resizeEvent(QResizeEvent *event)
{
    // Refits to the new width on every resize.
    fitToWidth(event->size().width());
    QWidget::resizeEvent(event);
}

void DashboardHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A surface fill, with a 1-pixel border line along the bottom edge.
    p.fillRect(rect(), AppTheme::surface());
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::border());
}
