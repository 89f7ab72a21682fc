#pragma once

#include "components/date_picker_dialog.h"
#include "components/list_table_model.h"
#include "models/product_party_row.h"

#include <QString>
#include <QWidget>

#include <optional>

class DataTableWrapper;
class ProductController;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class SearchField;
class StatCard;

// One product's buyers and sellers: per-party totals, a search, the Buyers/Sellers switch, a date range
// and a history dialog per party. Pushed over the shell; "Back" closes it.
class ProductDetailsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductDetailsScreen)

public:
    enum class View
    {
        Buyers,
        Sellers
    };

    explicit ProductDetailsScreen(std::int64_t productId, QWidget *parent = nullptr);

    ProductController &controller() const { return *m_controller; }
    View view() const { return m_view; }
    void setView(View view);
    // The range as the date picker gives it; nothing clears it.
    void setDates(std::optional<DatePickerDialog::Range> range);
    QString fromDate() const { return m_from; }
    QString toDate() const { return m_to; }
    SearchField *searchField() const { return m_search; }
    QPushButton *dateChip() const { return m_dateChip; }
    DataTableWrapper *table() const { return m_table; }
    VectorTableModel<ProductPartyRow> &model() const { return *m_model; }
    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }
    // Opens the history of the listed party in `row`.
    void openHistory(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void loadListing();
    void redraw();
    void close();

    std::int64_t m_productId;
    ProductController *m_controller;
    View m_view = View::Buyers;
    QString m_search_text;
    QString m_from;
    QString m_to;
    QStackedWidget *m_pages;
    QLabel *m_name;
    QLabel *m_badge;
    QLabel *m_subtitle;
    std::vector<StatCard *> m_tiles;
    SearchField *m_search;
    QComboBox *m_type;
    QPushButton *m_dateChip;
    QStackedWidget *m_listing;
    QLabel *m_noRows;
    VectorTableModel<ProductPartyRow> *m_model;
    DataTableWrapper *m_table;
    bool m_loaded = false;
};
