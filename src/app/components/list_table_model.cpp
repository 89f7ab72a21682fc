/*
 * Keeps the view's rows as a list of source-row indices, so filtering and sorting reorder that
 * list and never the data. Subclasses supply sourceCount, cell and, if they wish, accepts and
 * compare; rebuild refilters with a full reset, appendSource adds rows with an insert, and sort
 * reorders with a layout change. cellAt maps a view row to its source row before asking the
 * subclass for the cell.
 */
#include "components/list_table_model.h"

#include <algorithm>
#include <numeric>

ListTableModel::ListTableModel(std::vector<TableColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{}

int ListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Each role asks the subclass for the cell again, so cell() runs once for each role the delegate
// reads.
QVariant ListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const TableColumn &column = m_columns[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const TableCell c = cellAt(index.row(), index.column());
        // For actions the text is the raw strings joined by spaces, any "|icon" part included.
        return column.style == CellStyle::Actions ? c.actions.join(QLatin1Char(' ')) : c.text;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    case StyleRole:
        return static_cast<int>(column.style);
    case ColorRole:
        return cellAt(index.row(), index.column()).color;
    case ActionsRole:
        return cellAt(index.row(), index.column()).actions;
    case ActionColorsRole:
        return QVariant::fromValue(cellAt(index.row(), index.column()).actionColors);
    default:
        return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal heading has data; the rows have no headings.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const TableColumn &column = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    return {};
}

void ListTableModel::setHeading(int column, const QString &heading)
{
    // at() throws std::out_of_range for a column that does not exist.
    m_columns.at(static_cast<std::size_t>(column)).heading = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListTableModel::sort(int column, Qt::SortOrder order)
{
    // A column that cannot sort, or is out of range, leaves the order and the sort state as they
    // were; −1 is accepted and means unsorted.
    if (column >= 0 && (column >= columnCount() || !m_columns[static_cast<std::size_t>(column)].sortable))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The shown list holds source indices, so sorting them ascending brings back the source order.
    if (m_sortColumn < 0) {
        std::sort(m_shown.begin(), m_shown.end());
    } else {
        this->order();
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool ListTableModel::accepts(int) const
{
    return true;
}

int ListTableModel::compare(int, int, int) const
{
    return 0;
}

// Always a full reset: the rows shown can change anywhere when the data or filter changes.
void ListTableModel::rebuild()
{
    beginResetModel();
    m_shown.clear();
    const int count = sourceCount();
    m_shown.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (accepts(i))
            m_shown.push_back(i);
    }
    if (m_sortColumn >= 0)
        order();
    endResetModel();
}

void ListTableModel::appendSource(int count)
{
    if (count <= 0)
        return;
    // In a sorted table the new rows may belong anywhere, so the whole list is rebuilt.
    if (m_sortColumn >= 0) {
        rebuild();
        return;
    }
    const int total = sourceCount();
    std::vector<int> added;
    // The new rows are the last `count` of the source: with 120 rows after adding 20, indices 100
    // to 119 are tested.
    for (int i = total - count; i < total; ++i) {
        if (accepts(i))
            added.push_back(i);
    }
    // No signal when the filter keeps none of the new rows.
    if (added.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
}

void ListTableModel::order()
{
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Stable, and equal rows keep their source order whichever way the column is sorted.
    std::stable_sort(m_shown.begin(), m_shown.end(), [&](int a, int b) {
        const int c = compare(a, b, column);
        // Descending flips the test instead of the result, so rows that compare equal stay
        // unordered against each other either way.
        return descending ? c > 0 : c < 0;
    });
}
