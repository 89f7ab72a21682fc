/*
 * Lays items out left to right and starts a new line when the next item would pass the width,
 * centring each item vertically within its line. A single arrange() pass serves both
 * heightForWidth, where it only measures, and setGeometry, where it also places the items, so the
 * reported height matches the real placement. Empty items, such as hidden widgets, take no room.
 * The layout deletes the items it still holds when it is destroyed.
 */
#include "views/dashboard/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop after every item has been
    // removed and deleted.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value returns null for an index out of range, which is what QLayout expects from
    // itemAt when it walks the items.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The minimum is only the largest single item, because wrapping can always stack the items one
    // per line.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // The hint puts every visible item on one line. For widths 100 and 60 with a gap of 10,
        // the hint is 170 wide.
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<QPair<QLayoutItem *, QSize>> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // Places one line's items, centred on the line's height.
    const auto flush = [&] {
        int x = area.x();
        for (const auto &[item, size] : line) {
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size));
            x += size.width() + m_gap;
        }
        if (!line.isEmpty())
            y += lineHeight + m_gap;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the whole area is narrowed to the area's width, so it still fits on a
        // line of its own.
        const QSize size(qMin(hint.width(), area.width()), hint.height());
        // A line always takes its first item. Any later item wraps when the line plus a gap would
        // pass the width: with width 200 and gap 10, items of 120 and 80 need 210, so the 80
        // starts a new line.
        if (!line.isEmpty() && lineWidth + m_gap + size.width() > area.width())
            flush();
        lineWidth += (line.isEmpty() ? 0 : m_gap) + size.width();
        lineHeight = qMax(lineHeight, size.height());
        line.append({item, size});
    }
    flush();
    // After the last line, y has run one gap too far, so that gap is taken back. With no visible
    // items, only the margins remain.
    const int used = y > area.y() ? y - m_gap - area.y() : 0;
    return used + contentsMargins().top() + contentsMargins().bottom();
}
