#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class ListTableModel;

// Paints the cells of a list table by their column's style; no widget per row.
class ListTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListTableDelegate)

public:
    explicit ListTableDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // An action is a text button, or an icon button given as "Label|icon" (the label is its tooltip and
    // what actionTriggered reports).
    static QString actionLabel(const QString &action);
    // Where each action of an actions cell is drawn within the cell's rectangle.
    static QList<QRect> actionRects(const QRect &cell, const QFont &font, const QStringList &actions);

    // The action under the pointer, drawn underlined: row and index, or -1.
    void setHovered(int row, int action);

private:
    int m_hoveredRow = -1;
    int m_hoveredAction = -1;
};

// The table of a list screen: uniform rows, a shaded heading row that sorts where the column allows,
// action buttons painted in their cells. Enter runs the current row's first action.
class ListTable final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListTable)

public:
    static constexpr int kRowHeight = 54;

    explicit ListTable(ListTableModel *model, QWidget *parent = nullptr);

    ListTableModel *listModel() const { return m_model; }
    // The place of an action's button in the view, for tests and the keyboard.
    QRect actionRect(int row, int column, int action) const;

signals:
    // `row` is the shown row; the model tells its source row.
    void actionTriggered(int row, const QString &action);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // Column widths: each its own width, the room left over shared by the stretching ones.
    void fitColumns();
    // The action at a point of the viewport: {row, action index}, or {-1, -1}.
    std::pair<int, int> actionAt(const QPoint &point) const;
    int actionsColumn() const;

    ListTableModel *m_model;
    ListTableDelegate *m_delegate;
};
