#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"

class DataTableWrapper;
class PaymentsLedger;
class QComboBox;
class SearchField;
class StatCard;

// The rows of the payments ledger as a table; each window of rows is read when it scrolls into view.
class PaymentsLedgerModel final : public ListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsLedgerModel)

public:
    explicit PaymentsLedgerModel(PaymentsLedger &ledger, QObject *parent = nullptr);
    // After the ledger loaded or its filters changed.
    void reload() { rebuild(); }

protected:
    int sourceCount() const override;
    TableCell cell(int sourceRow, int column) const override;

private:
    PaymentsLedger &m_ledger;
};

// The payments ledger: the day's and the month's money in and out, a search and a channel filter over
// every recorded payment, newest first. Changes nothing.
class PaymentsScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsScreen)

public:
    explicit PaymentsScreen(QWidget *parent = nullptr);
    ~PaymentsScreen() override;

    PaymentsLedger &ledger() const { return *m_ledger; }
    PaymentsLedgerModel &model() const { return *m_model; }
    SearchField *searchField() const { return m_search; }
    QComboBox *channelField() const { return m_channel; }
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }

    // "+" for money in and "-" for money out, turned over for a negative amount (a reversal), then the
    // amount without its sign in the Indian currency format.
    static QString settledText(bool inflow, double amount);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    PaymentsLedger *m_ledger;
    PaymentsLedgerModel *m_model;
    DataTableWrapper *m_table;
    SearchField *m_search;
    QComboBox *m_channel;
    std::vector<StatCard *> m_tiles;
    bool m_loaded = false;
};
