#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"

#include <QString>

class BillList;
class DataTableWrapper;
class SearchField;
class StatCard;

// The rows of a bill list as a table; each window of rows is read when it scrolls into view.
class BillListModel final : public ListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillListModel)

public:
    explicit BillListModel(BillList &list, QObject *parent = nullptr);
    void reload() { rebuild(); }

protected:
    int sourceCount() const override;
    TableCell cell(int sourceRow, int column) const override;

private:
    BillList &m_list;
};

// The sales list ("Sale") or the purchases list ("Purchase"): the day's and the month's totals, open
// balances and the total of all bills, a search over invoice numbers and party names, and every bill
// newest first with its print and payment actions.
class BillListScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillListScreen)

public:
    BillListScreen(const QString &type, Navigate onNavigate, QWidget *parent = nullptr);
    ~BillListScreen() override;

    BillList &list() const { return *m_list; }
    BillListModel &model() const { return *m_model; }
    SearchField *searchField() const { return m_search; }
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }

    // The row actions, as their buttons run them.
    void printBill(int row);
    void recordPayment(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    Navigate m_navigate;
    BillList *m_list;
    BillListModel *m_model;
    DataTableWrapper *m_table;
    SearchField *m_search;
    std::vector<StatCard *> m_tiles;
    bool m_loaded = false;
};
