#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"
#include "models/stock_row.h"

class DataTableWrapper;
class StatCard;
class StockController;

// The stock valuation: every active product with what it holds, its selling rate, what its batches are
// worth and its stock level. Reloads on every visit; changes nothing.
class StockScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockScreen)

public:
    explicit StockScreen(QWidget *parent = nullptr);
    ~StockScreen() override;

    StockController &controller() const { return *m_controller; }
    VectorTableModel<StockRow> &model() const { return *m_model; }
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    StockController *m_controller;
    VectorTableModel<StockRow> *m_model;
    DataTableWrapper *m_table;
    std::vector<StatCard *> m_tiles;
};
