/*
 * Paints and drives the list tables: ListTableDelegate draws each cell from the style, colour and
 * action roles of ListTableModel, and ListTable is the view that sizes the columns, sorts on
 * heading clicks and turns pointer and keyboard input on painted action buttons into
 * actionTriggered. No button is a widget. actionRects is the one geometry used both to paint the
 * buttons and to hit-test them, so a click, hover or tooltip always matches what is drawn. Hover
 * state lives in the delegate and is set by the view before it repaints the viewport.
 */
#include "components/list_table.h"

#include "components/app_theme.h"
#include "components/list_table_model.h"
#include "components/material_icon.h"
#include "components/status_pill.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Cell text starts this far in from the left and stops half as far from the right; the first
// action button also starts here.
constexpr int kSidePadding = 16;
constexpr int kActionGap = 16;

// The font is taken by value, so the caller's font is left as it was; a pixel size of 0 keeps the
// font's own size.
QFont withWeight(QFont font, QFont::Weight weight, int pixelSize = 0)
{
    font.setWeight(weight);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

// The same hue at alpha 28 of 255, a faint wash behind pills and hovered action buttons.
QColor soft(const QColor &color)
{
    QColor c = color;
    c.setAlpha(28);
    return c;
}

// Whatever horizontal alignment is given, the text is always centred vertically in `rect`.
void drawText(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment)
{
    p->setFont(font);
    p->setPen(color);
    // Each line of a text that has several is cut to the width on its own.
    const QFontMetrics metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width());
    p->drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter), lines.join(QLatin1Char('\n')));
}

} // namespace

ListTableDelegate::ListTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

// Only stores the indices; the caller must repaint the viewport for the change to show.
void ListTableDelegate::setHovered(int row, int action)
{
    m_hoveredRow = row;
    m_hoveredAction = action;
}

// Text buttons are measured in the semi-bold face they are painted in. For example, with the
// cell's left at 0 and "Edit" 30 pixels wide, the box is (10, centre−14, 42, 28), 6 pixels of
// padding round the text, and the next action's text starts at 16 + 30 + 16 = 62.
QList<QRect> ListTableDelegate::actionRects(const QRect &cell, const QFont &font, const QStringList &actions)
{
    QList<QRect> rects;
    const QFontMetrics metrics(withWeight(font, QFont::DemiBold));
    int x = cell.left() + kSidePadding;
    for (const QString &action : actions) {
        if (action.contains(QLatin1Char('|'))) { // "Label|icon": an icon button
            // An icon button is a fixed 32-pixel square and takes 36 pixels of the row, whatever
            // its label.
            rects.append(QRect(x - 4, cell.center().y() - 16, 32, 32));
            x += 32 + 4;
            continue;
        }
        const int w = metrics.horizontalAdvance(action) + 12;
        rects.append(QRect(x - 6, cell.center().y() - 14, w, 28));
        // The step is the text's own width plus the gap, so the padding of neighbouring boxes does
        // not push later buttons along.
        x += w - 12 + kActionGap;
    }
    return rects;
}

// The text before the first '|', or the whole string when it has none.
QString ListTableDelegate::actionLabel(const QString &action)
{
    return action.section(QLatin1Char('|'), 0, 0);
}

void ListTableDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The pen, brush and font are changed for each cell style; restore leaves the painter as it
    // came for the next cell.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    // With mouse tracking on, the view marks the cell under the pointer; selection is off, so this
    // is the only row highlight.
    if (option.state & QStyle::State_MouseOver)
        p->fillRect(cell, AppTheme::hover());
    // State_HasFocus is on the current cell alone, so the bar shows only while the current cell is
    // in column 0.
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's row: a thin accent line at its left edge.
        if (index.column() == 0)
            p->fillRect(QRect(cell.left(), cell.top(), 3, cell.height()), AppTheme::primary());
    }
    // A one-pixel separator along the bottom of every cell; the grid is switched off.
    p->setPen(AppTheme::border());
    p->drawLine(cell.bottomLeft(), cell.bottomRight());

    // The style comes from the cell's column, so every cell of a column is drawn the same way.
    const auto style = static_cast<CellStyle>(index.data(ListTableModel::StyleRole).toInt());
    const auto alignment =
        Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QColor color = index.data(ListTableModel::ColorRole).value<QColor>();
    // Text gets 16 pixels on the left and 8 on the right.
    const QRect inner = cell.adjusted(kSidePadding, 0, -kSidePadding / 2, 0);
    // Every style starts from 13-pixel normal text and changes only the weight or size.
    const QFont base = withWeight(option.font, QFont::Normal, 13);

    switch (style) {
    case CellStyle::Plain:
        // An invalid colour from the model means the cell has none, and the theme's colour is
        // used.
        drawText(p, inner, text, base, color.isValid() ? color : AppTheme::text(), alignment);
        break;
    case CellStyle::Strong:
        drawText(p, inner, text, withWeight(base, QFont::DemiBold),
                 color.isValid() ? color : AppTheme::text(), alignment);
        break;
    case CellStyle::Muted:
        drawText(p, inner, text, base, color.isValid() ? color : AppTheme::mutedText(), alignment);
        break;
    case CellStyle::Tag: {
        const QFont font = withWeight(base, QFont::Medium, 12);
        // The tag hugs its text plus 20 pixels of padding but is never wider than the cell; longer
        // text is elided inside it.
        const int w = std::min(inner.width(), QFontMetrics(font).horizontalAdvance(text) + 20);
        const QRect tag(inner.left(), cell.center().y() - 11, w, 22);
        p->setPen(Qt::NoPen);
        p->setBrush(AppTheme::surfaceTint());
        p->drawRoundedRect(tag, 6, 6);
        p->setPen(AppTheme::border());
        p->setBrush(Qt::NoBrush);
        // Inset by half a pixel so the one-pixel antialiased border lands on whole pixels.
        p->drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        drawText(p, tag.adjusted(8, 0, -6, 0), text, font, AppTheme::mutedText(), Qt::AlignLeft);
        break;
    }
    case CellStyle::Pill: {
        if (text.isEmpty()) // no status: no pill
            break;
        const QFont font = withWeight(base, QFont::Bold, 11);
        const QColor ink = color.isValid() ? color : AppTheme::mutedText();
        const int w = QFontMetrics(font).horizontalAdvance(text) + 20;
        // A fully rounded 24-pixel capsule; the radius of 12 is half its height.
        const QRect pill(inner.left(), cell.center().y() - 12, std::min(w, inner.width()), 24);
        p->setPen(Qt::NoPen);
        p->setBrush(soft(ink));
        p->drawRoundedRect(pill, 12, 12);
        drawText(p, pill, text, font, ink, Qt::AlignHCenter);
        break;
    }
    case CellStyle::Avatar: {
        // The cell's colour, when it has one, tints the circle and its letter.
        const QColor ink = index.data(ListTableModel::ColorRole).value<QColor>();
        QColor tint = ink;
        tint.setAlpha(36);
        const QRect circle(inner.left(), cell.center().y() - 16, 32, 32);
        p->setPen(Qt::NoPen);
        p->setBrush(ink.isValid() ? tint : AppTheme::primarySoft());
        p->drawEllipse(circle);
        drawText(p, circle, AvatarBadge::initialOf(text), withWeight(base, QFont::Bold, 13),
                 ink.isValid() ? ink : AppTheme::primary(), Qt::AlignHCenter);
        // 44 pixels clear the 32-pixel circle and leave a 12-pixel gap before the name.
        drawText(p, inner.adjusted(44, 0, 0, 0), text, withWeight(base, QFont::DemiBold), AppTheme::text(),
                 Qt::AlignLeft);
        break;
    }
    case CellStyle::Actions: {
        const QStringList actions = index.data(ListTableModel::ActionsRole).toStringList();
        const auto colors = index.data(ListTableModel::ActionColorsRole).value<QList<QColor>>();
        const QList<QRect> rects = actionRects(cell, option.font, actions);
        const QFont font = withWeight(base, QFont::DemiBold);
        for (int i = 0; i < actions.size(); ++i) {
            // The colour list may be shorter than the actions or hold invalid entries; those
            // actions use the accent colour.
            const QColor ink = i < colors.size() && colors[i].isValid() ? colors[i] : AppTheme::primary();
            // The wash marks only the one button under the pointer, in the one hovered row.
            if (index.row() == m_hoveredRow && i == m_hoveredAction) {
                p->setPen(Qt::NoPen);
                p->setBrush(soft(ink));
                p->drawRoundedRect(rects[i], 8, 8);
            }
            if (actions[i].contains(QLatin1Char('|'))) {
                // The part after '|' names the icon, drawn 20 pixels square at the centre of its
                // 32-pixel box.
                const QPixmap icon = material_icon::pixmap(actions[i].section(QLatin1Char('|'), 1), ink, 20);
                p->drawPixmap(QRectF(rects[i]).center() - QPointF(10, 10), icon, icon.rect());
            } else {
                drawText(p, rects[i], actions[i], font, ink, Qt::AlignHCenter);
            }
        }
        break;
    }
    }
    p->restore();
}

// The width is left to the base class; every row is the fixed table row height.
QSize ListTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), ListTable::kRowHeight};
}

ListTable::ListTable(ListTableModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_delegate(new ListTableDelegate(this))
{
    setObjectName(QStringLiteral("ListTable"));
    setModel(model);
    setItemDelegate(m_delegate);
    // Without tracking, mouseMoveEvent would come only while a button is held, and hovering over
    // actions would not show.
    setMouseTracking(true);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    // Rows are never selected; the current index still moves with the keyboard and drives Enter.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);

    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(44);
    QFont headingFont = header->font();
    headingFont.setPixelSize(11);
    headingFont.setWeight(QFont::Bold);
    headingFont.setCapitalization(QFont::AllUppercase);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    header->setFont(headingFont);
    // The header becomes clickable only when at least one column can sort.
    bool sortable = false;
    for (const TableColumn &column : model->columns())
        sortable = sortable || column.sortable;
    // QTableView's own sorting stays off; the handler below decides the order and skips columns
    // that cannot sort.
    setSortingEnabled(false);
    if (sortable) {
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // Section −1 shows no arrow until the first sort.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
            if (!m_model->columns().at(static_cast<std::size_t>(section)).sortable)
                return;
            // A click on the column already sorted ascending turns it descending; any other click
            // sorts ascending. Three clicks on one column give ascending, descending, ascending.
            const Qt::SortOrder order =
                m_model->sortColumn() == section && m_model->sortOrder() == Qt::AscendingOrder
                    ? Qt::DescendingOrder
                    : Qt::AscendingOrder;
            m_model->sort(section, order);
            horizontalHeader()->setSortIndicator(section, order);
        });
    }
    // The theme colours are read once, when the table is built.
    setStyleSheet(
        QStringLiteral("QTableView#ListTable { background: %1; border: none; outline: none; }"
                       "QTableView#ListTable QHeaderView::section { background: %2; color: %3; border: none;"
                       " border-bottom: 1px solid %4; padding-left: 16px; }")
            .arg(AppTheme::surface().name(), AppTheme::surfaceTint().name(), AppTheme::mutedText().name(),
                 AppTheme::border().name()));
    // rebuild resets the model, so the widths are fitted again after each reset as well as now.
    connect(model, &QAbstractItemModel::modelReset, this, &ListTable::fitColumns);
    fitColumns();
}

// The first column styled as actions, or −1 when there is none.
int ListTable::actionsColumn() const
{
    const auto &columns = m_model->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].style == CellStyle::Actions)
            return static_cast<int>(i);
    }
    return -1;
}

void ListTable::fitColumns()
{
    // Each column its width; room left over goes to the stretching columns, and a shortfall is taken from
    // them down to 70 % of their width before the table scrolls sideways (figures are never cut).
    const auto &columns = m_model->columns();
    int fixed = 0;
    int stretchWeight = 0;
    for (const TableColumn &c : columns) {
        fixed += c.width;
        stretchWeight += c.stretch ? c.width : 0;
    }
    const int available = viewport()->width();
    // Example: widths 200 (stretch), 100 and 300 (stretch) give fixed 600 and stretch weight 500.
    // At 800 pixels the spare 200 splits 80/120, giving 280, 100, 420. At 500, the 100 short is
    // under the cap of 150, giving 160, 100, 240. At 400 only 150 is taken, giving 140, 100, 210,
    // which totals 450 and scrolls.
    const int fromStretch = std::min(std::max(0, fixed - available), stretchWeight * 3 / 10);
    const int spare = available >= fixed ? available - fixed : -fromStretch;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TableColumn &c = columns[i];
        // Integer division can leave the total a pixel or so away from the viewport width.
        const int extra = c.stretch && stretchWeight > 0 ? spare * c.width / stretchWeight : 0;
        setColumnWidth(static_cast<int>(i), c.width + extra);
    }
}

// The base class resizes the viewport first, so the fit uses the new width.
void ListTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

// An action index out of range gives a null rectangle.
QRect ListTable::actionRect(int row, int column, int action) const
{
    const QModelIndex index = m_model->index(row, column);
    const QList<QRect> rects = ListTableDelegate::actionRects(
        visualRect(index), font(), index.data(ListTableModel::ActionsRole).toStringList());
    return action >= 0 && action < rects.size() ? rects[action] : QRect();
}

// Hits count only in the actions column and inside a drawn button box; gaps between buttons give
// {−1, −1}.
std::pair<int, int> ListTable::actionAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.column() != actionsColumn())
        return {-1, -1};
    const QList<QRect> rects = ListTableDelegate::actionRects(
        visualRect(index), font(), index.data(ListTableModel::ActionsRole).toStringList());
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point))
            return {index.row(), i};
    }
    return {-1, -1};
}

// The whole viewport is repainted so both the old and the new hovered button are redrawn.
void ListTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const auto [row, action] = actionAt(event->position().toPoint());
    m_delegate->setHovered(row, action);
    viewport()->setCursor(action >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

// Clears the hover so no button stays highlighted once the pointer has left.
void ListTable::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    m_delegate->setHovered(-1, -1);
    viewport()->update();
}

// An action runs on the release of the left button over it.
void ListTable::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, action] = actionAt(event->position().toPoint());
    if (row < 0)
        return;
    const QStringList actions =
        m_model->index(row, actionsColumn()).data(ListTableModel::ActionsRole).toStringList();
    // The reported name is the label, not the icon part; the row is the view's row.
    emit actionTriggered(row, ListTableDelegate::actionLabel(actions.at(action)));
}

// Over an action button, the tooltip is that button's label and the event is consumed. Elsewhere
// the default tooltip shows the cell's ToolTipRole text, which for an actions cell is all its
// actions joined by spaces.
bool ListTable::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const auto [row, action] = actionAt(help->pos());
        if (row >= 0) {
            const QStringList actions =
                m_model->index(row, actionsColumn()).data(ListTableModel::ActionsRole).toStringList();
            QToolTip::showText(help->globalPos(), ListTableDelegate::actionLabel(actions.at(action)),
                               viewport());
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

// Return or Enter runs the first action of the current row whichever column is current. Tables
// without an actions column, or rows without actions, pass the key on to the base class.
void ListTable::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        actionsColumn() >= 0) {
        const QStringList actions = m_model->index(currentIndex().row(), actionsColumn())
                                        .data(ListTableModel::ActionsRole)
                                        .toStringList();
        if (!actions.isEmpty()) {
            emit actionTriggered(currentIndex().row(), ListTableDelegate::actionLabel(actions.first()));
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
