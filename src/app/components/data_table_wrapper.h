#pragma once

#include <QFrame>
#include <QStringList>

class QTableWidget;

// A white card with a hairline border around a data table: a lightly shaded heading row in small bold
// capitals, rows 54 pixels high separated by thin lines, and horizontal scrolling when the columns need
// more than the card's width.
class DataTableWrapper final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataTableWrapper)

public:
    static constexpr int kRowHeight = 54;

    explicit DataTableWrapper(const QStringList &headings, QWidget *parent = nullptr);

    void setRows(const QList<QStringList> &rows);
    // The table, for cell widgets, alignment and selection.
    QTableWidget *table() const { return m_table; }
    int rowCount() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    QTableWidget *m_table;
};
