#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How a list table draws the cells of one column.
enum class CellStyle
{
    Plain,   // text, elided
    Strong,  // semi-bold text
    Muted,   // grey text
    Tag,     // small grey tag (codes such as a SKU)
    Pill,    // status pill: the text on a soft tint of the cell's colour
    Avatar,  // a circle with the text's first letter, then the text
    Actions, // a row of text buttons
};

struct TableColumn
{
    QString heading;
    CellStyle style = CellStyle::Plain;
    int width = 140;      // pixels; a stretching column never gets less
    bool stretch = false; // takes a share of the room left over
    Qt::Alignment alignment = Qt::AlignLeft;
    bool sortable = false;
};

// One cell: its text (or the actions' labels), and a colour for the text, pill or first action.
struct TableCell
{
    QString text;
    QColor color;
    QStringList actions;
    QList<QColor> actionColors; // per action; the accent colour when missing
};

// A table over rows kept by the model. The rows shown are the source rows that pass the filter, in the
// order of the chosen sort (source order when unsorted); the view paints only what is on screen, so
// tens of thousands of rows cost nothing until they scroll into view.
class ListTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListTableModel)

public:
    enum Role
    {
        StyleRole = Qt::UserRole + 1,
        ColorRole,
        ActionsRole,
        ActionColorsRole
    };

    explicit ListTableModel(std::vector<TableColumn> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const std::vector<TableColumn> &columns() const { return m_columns; }
    void setHeading(int column, const QString &heading);
    // The source row shown at `row`.
    int sourceRow(int row) const { return m_shown.at(static_cast<std::size_t>(row)); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    TableCell cellAt(int row, int column) const { return cell(sourceRow(row), column); }

protected:
    virtual int sourceCount() const = 0;
    virtual TableCell cell(int sourceRow, int column) const = 0;
    virtual bool accepts(int sourceRow) const;
    // Negative, zero or positive as row a sorts before, with or after row b in the column.
    virtual int compare(int a, int b, int column) const;

    // After the rows or the filter changed: shows the rows again, filtered and in the current order.
    void rebuild();
    // After `count` rows were added at the end of the source: shows them, at the end unless the table is
    // sorted (then in their place).
    void appendSource(int count);

private:
    void order();

    std::vector<TableColumn> m_columns;
    std::vector<int> m_shown;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// A list table over a vector of compact rows, each column given by a function of the row.
template<typename Row> class VectorTableModel final : public ListTableModel
{
public:
    struct Column
    {
        // `less`, for a sortable column: whether a sorts before b.
        Column(TableColumn columnHead, std::function<TableCell(const Row &)> cellOf,
               std::function<bool(const Row &, const Row &)> sortsBefore = nullptr)
            : head(std::move(columnHead))
            , cell(std::move(cellOf))
            , less(std::move(sortsBefore))
        {}

        TableColumn head;
        std::function<TableCell(const Row &)> cell;
        std::function<bool(const Row &, const Row &)> less;
    };

    explicit VectorTableModel(std::vector<Column> columns, QObject *parent = nullptr)
        : ListTableModel(heads(columns), parent)
        , m_columns(std::move(columns))
    {}

    void setRows(std::vector<Row> rows)
    {
        m_rows = std::move(rows);
        m_pager = nullptr;
        m_more = false;
        rebuild();
    }

    // Rows that arrive a page at a time as the table scrolls to its end: the pager is given the rows
    // held so far and answers the next page and whether more follow. Starts empty.
    struct Page
    {
        std::vector<Row> rows;
        bool more = false;
    };
    using Pager = std::function<Page(const std::vector<Row> &held)>;
    void setPager(Pager pager)
    {
        m_rows.clear();
        m_pager = std::move(pager);
        m_more = static_cast<bool>(m_pager);
        rebuild();
    }
    bool hasMore() const { return m_more; }
    bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && m_more; }
    // Reads pages until one brings rows or none follow.
    void fetchMore(const QModelIndex &parent = {}) override
    {
        if (parent.isValid() || !m_more)
            return;
        while (m_more) {
            Page page = m_pager(m_rows);
            m_more = page.more;
            if (page.rows.empty())
                continue;
            const int count = static_cast<int>(page.rows.size());
            m_rows.insert(m_rows.end(), std::make_move_iterator(page.rows.begin()),
                          std::make_move_iterator(page.rows.end()));
            appendSource(count);
            return;
        }
    }
    // Keeps the rows for which `accept` holds; an empty function keeps every row.
    void setFilter(std::function<bool(const Row &)> accept)
    {
        m_accept = std::move(accept);
        rebuild();
    }
    const std::vector<Row> &rows() const { return m_rows; }
    const Row &rowAt(int row) const { return m_rows.at(static_cast<std::size_t>(sourceRow(row))); }

protected:
    int sourceCount() const override { return static_cast<int>(m_rows.size()); }
    TableCell cell(int sourceRow, int column) const override
    {
        return m_columns.at(static_cast<std::size_t>(column))
            .cell(m_rows[static_cast<std::size_t>(sourceRow)]);
    }
    bool accepts(int sourceRow) const override
    {
        return !m_accept || m_accept(m_rows[static_cast<std::size_t>(sourceRow)]);
    }
    int compare(int a, int b, int column) const override
    {
        const auto &less = m_columns.at(static_cast<std::size_t>(column)).less;
        if (!less)
            return 0;
        const Row &ra = m_rows[static_cast<std::size_t>(a)];
        const Row &rb = m_rows[static_cast<std::size_t>(b)];
        return less(ra, rb) ? -1 : less(rb, ra) ? 1 : 0;
    }

private:
    static std::vector<TableColumn> heads(const std::vector<Column> &columns)
    {
        std::vector<TableColumn> list;
        for (const Column &c : columns) {
            list.push_back(c.head);
            list.back().sortable = static_cast<bool>(c.less);
        }
        return list;
    }

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::function<bool(const Row &)> m_accept;
    Pager m_pager;
    bool m_more = false;
};
