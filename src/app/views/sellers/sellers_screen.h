#pragma once

#include "components/list_page.h"
#include "components/list_table_model.h"
#include "models/party_row.h"
#include "models/party_summary.h"
#include "models/vendor_model.h"

class DataTableWrapper;
class QComboBox;
class SearchField;
class SellerController;
class StatCard;

struct SellerListRow
{
    PartyRow seller;
    PartySummary summary;
};

// The sellers directory: tiles, a search and a status filter applied in memory, the table with View
// (the seller's statement) and Edit, and the seller form with its products.
class SellersScreen final : public ListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SellersScreen)

public:
    explicit SellersScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    SellerController &controller() const { return *m_controller; }
    VectorTableModel<SellerListRow> &model() const { return *m_model; }
    DataTableWrapper *table() const { return m_table; }
    SearchField *searchField() const { return m_search; }
    QComboBox *filter() const { return m_filter; }
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }

    void openForm(std::optional<VendorModel> seller = std::nullopt);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    Navigate m_onNavigate;
    SellerController *m_controller;
    VectorTableModel<SellerListRow> *m_model;
    DataTableWrapper *m_table;
    SearchField *m_search;
    QComboBox *m_filter;
    std::vector<StatCard *> m_tiles;
    bool m_loaded = false;
};
