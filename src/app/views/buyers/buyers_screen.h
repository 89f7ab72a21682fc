/*
 * Declares BuyerListRow, the pairing of a buyer with its sales summary that forms one table row,
 * and BuyersScreen, whose accessors expose the controller, model, table, search field, filter and
 * tiles the screen builds. openForm and refresh are public so the form and reload can be started
 * from outside.
 */
#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"
#include "models/customer_model.h"
#include "models/party_row.h"
#include "models/party_summary.h"

class BuyerController;
class DataTableWrapper;
class QComboBox;
class QLabel;
class SearchField;
class StatCard;

// Built fresh in redraw for every buyer the controller holds.
struct BuyerListRow
{
    PartyRow buyer;
    PartySummary summary;
};

// The buyers directory: tiles, a search (in the store) and a status filter, the table with View (the
// buyer's statement) and Edit, and the buyer form.
class BuyersScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BuyersScreen)

public:
    explicit BuyersScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    BuyerController &controller() const { return *m_controller; }
    VectorTableModel<BuyerListRow> &model() const { return *m_model; }
    DataTableWrapper *table() const { return m_table; }
    SearchField *searchField() const { return m_search; }
    QComboBox *filter() const { return m_filter; }
    // Uses at(), so an index outside 0 to 3 throws std::out_of_range rather than reading past the
    // four tiles.
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }
    QString recordsText() const;

    void openForm(std::optional<CustomerModel> buyer = std::nullopt);
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    Navigate m_onNavigate;
    BuyerController *m_controller;
    VectorTableModel<BuyerListRow> *m_model;
    DataTableWrapper *m_table;
    SearchField *m_search;
    QComboBox *m_filter;
    QLabel *m_records;
    std::vector<StatCard *> m_tiles;
    // Set by the first showEvent so the initial load runs once.
    bool m_loaded = false;
};
