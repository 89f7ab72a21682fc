#pragma once

#include "components/list_table.h"
#include "components/list_table_model.h"

#include <QFrame>
#include <QStringList>

// A white card with a hairline border around a list table. The table scrolls inside the card, so a list
// of any length costs only the rows on screen; `fitRows` makes a short table as tall as its rows instead
// (up to a maximum), for dialogs.
class DataTableWrapper final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataTableWrapper)

public:
    static constexpr int kRowHeight = ListTable::kRowHeight;

    // The card takes the model over (as its child).
    explicit DataTableWrapper(ListTableModel *model, QWidget *parent = nullptr);
    // A table of plain texts, filled by setRows.
    explicit DataTableWrapper(const QStringList &headings, QWidget *parent = nullptr);

    void setRows(const QList<QStringList> &rows);
    ListTable *table() const { return m_table; }
    ListTableModel *model() const { return m_table->listModel(); }
    int rowCount() const;
    // As tall as the rows up to `maxRows`, scrolling beyond; 0 fills the space the layout gives.
    void fitRows(int maxRows);

private:
    void fitHeight();

    ListTable *m_table;
    VectorTableModel<QStringList> *m_texts = nullptr;
    int m_fitRows = 0;
};
