/*
 * Lays out a list screen: an app header above a scroll area. The scroll area's column holds an
 * optional page header, a grid of stat tiles, a toolbar and a stacked body showing loading, error,
 * empty or table. Callers fill it through setTiles, setTable, setEmptyState and addRefreshButton,
 * then choose the body with showBody. Tiles are regridded on every resize, but only when the
 * column count changes.
 */
#include "components/list_page.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/material_icon.h"
#include "components/page_header.h"
#include "components/stat_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTableRoom = 330; // a heading and five rows at least
}

ListPage::ListPage(const QString &headerTitle, Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_column(nullptr)
    , m_tiles(new QGridLayout())
    , m_toolbar(new QHBoxLayout())
    , m_stack(new QStackedWidget())
    , m_loading(new QWidget())
    , m_error(new QLabel())
    , m_emptyHolder(new QWidget())
    , m_tableHolder(new QWidget())
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(headerTitle, std::move(onNavigate), this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("listPageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With horizontal scrolling off, the content width follows the viewport, so the tile grid
    // reflows instead of overflowing.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#listPageScroll, QWidget#listPageContent { background: %1; }")
            .arg(AppTheme::background().name()));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("listPageContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(28, 24, 28, 24);
    m_column->setSpacing(20);
    m_tiles->setHorizontalSpacing(16);
    m_tiles->setVerticalSpacing(16);
    m_column->addLayout(m_tiles);
    m_toolbar->setSpacing(12);
    m_column->addLayout(m_toolbar);

    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    // Stretches of 1 above and 2 below place the spinner a third of the way down the body.
    loadingLayout->addWidget(new BusySpinner(36, AppTheme::primary(), m_loading), 0, Qt::AlignHCenter);
    loadingLayout->addStretch(2);
    m_error->setObjectName(QStringLiteral("listError"));
    m_error->setWordWrap(true);
    // The error shows as plain text and can be selected with the mouse, so it can be copied
    // exactly.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("font-size: 14px; color: %1; background: transparent;")
                               .arg(AppTheme::errorStrong().name()));
    for (QWidget *holder : {m_emptyHolder, m_tableHolder}) {
        auto *l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
    }
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_emptyHolder);
    m_stack->addWidget(m_tableHolder);
    // The body keeps at least kTableRoom of height even when tiles and toolbar fill the view. The
    // scroll area scrolls in that case.
    m_stack->setMinimumHeight(kTableRoom);
    m_column->addWidget(m_stack, 1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

void ListPage::setPageHeader(PageHeader *header)
{
    // Index 0 puts the header at the top of the column as it stands when this is called.
    m_column->insertWidget(0, header);
}

void ListPage::addAboveTiles(QWidget *widget)
{
    m_column->insertWidget(m_column->indexOf(m_tiles), widget);
}

void ListPage::putToolbarFirst()
{
    m_column->removeItem(m_toolbar);
    // Removing and reinserting the toolbar before the tiles moves it above them. removeItem only
    // detaches the layout and does not delete it.
    m_column->insertLayout(m_column->indexOf(m_tiles), m_toolbar);
}

void ListPage::setTiles(const std::vector<StatCard *> &tiles)
{
    for (StatCard *old : m_tileWidgets) {
        // Tiles missing from the new list leave the grid and are hidden but not deleted. Tiles
        // that are kept are placed again by layOutTiles.
        if (std::find(tiles.begin(), tiles.end(), old) == tiles.end()) {
            m_tiles->removeWidget(old);
            old->hide();
        }
    }
    for (StatCard *tile : tiles)
        tile->show();
    m_tileWidgets = tiles;
    // Resetting the count forces layOutTiles to rebuild the grid even when the column count has
    // not changed.
    m_tileColumns = 0;
    layOutTiles();
}

void ListPage::setTable(QWidget *table)
{
    m_tableHolder->layout()->addWidget(table);
}

void ListPage::setEmptyState(QWidget *card)
{
    auto *layout = static_cast<QVBoxLayout *>(m_emptyHolder->layout());
    layout->addWidget(card);
    layout->addStretch(1);
}

void ListPage::showBody(Body body, const QString &error)
{
    m_body = body;
    m_error->setText(error);
    // The cast relies on Body following the stack order: loading 0, error 1, empty 2, table 3.
    m_stack->setCurrentIndex(static_cast<int>(body));
}

QString ListPage::errorText() const
{
    // Text is returned only while the error body is current.
    return m_body == Body::Error ? m_error->text() : QString();
}

void ListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutTiles();
}

void ListPage::layOutTiles()
{
    // 56 is the column's left and right margins, 28 px each.
    const int area = width() - 56;
    // Four tiles stay side by side while each keeps room for its figure, leaving the table its height.
    const int tiles = static_cast<int>(m_tileWidgets.size());
    // An area of at least 700 gives four columns, more than 400 gives two, and otherwise one. The
    // count never exceeds the number of tiles. For example, 3 tiles at width 900 (area 844) give
    // min(4, 3) = 3 columns.
    const int columns = std::min(area >= 700 ? 4 : area > 400 ? 2 : 1, std::max(tiles, 1));
    if (columns == m_tileColumns || m_tileWidgets.empty())
        return;
    m_tileColumns = columns;
    for (StatCard *tile : m_tileWidgets)
        m_tiles->removeWidget(tile);
    // Only the used columns are stretched, so the tiles share the width. Columns left over from a
    // wider layout get no stretch.
    for (int c = 0; c < 4; ++c)
        m_tiles->setColumnStretch(c, c < columns ? 1 : 0);
    // Tiles fill the grid row by row. With 2 columns, the third tile (index 2) goes to row 1,
    // column 0.
    for (std::size_t i = 0; i < m_tileWidgets.size(); ++i)
        m_tiles->addWidget(m_tileWidgets[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
}

StatCard *ListPage::makeTile(const QString &title, const QString &value, const QString &icon,
                             const QColor &colour, const QColor &tint)
{
    StatCard::Options options;
    options.icon = icon;
    options.iconColor = colour;
    options.iconBackground = tint;
    return new StatCard(title, value, options, this);
}

QToolButton *ListPage::addRefreshButton(const QString &tooltip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("refresh"));
    button->setToolTip(tooltip);
    button->setIcon(material_icon::icon(QStringLiteral("refresh"), AppTheme::mutedText(), 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(42, 42);
    button->setCursor(Qt::PointingHandCursor);
    // Buttons join the toolbar in call order, after anything already in it.
    m_toolbar->addWidget(button);
    return button;
}
