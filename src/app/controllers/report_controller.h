#pragma once

#include "controllers/row_windows.h"
#include "core/change_notifier.h"
#include "models/bill_list_row.h"
#include "models/report_rows.h"
#include "models/stock_row.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The reports: sales and purchase bills, stock per product, sold lines with their FIFO cost and profit,
// and the edit log, each narrowed by one search text. Bills, lines and log rows stay in the store: they
// are counted and summed there and read in windows as the table scrolls; the stock rows are read whole,
// the first time the stock report is shown after a load.
class ReportController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportController)

public:
    enum class Kind
    {
        Sales,
        Purchase,
        Stock,
        Profit,
        EditLog
    };
    static constexpr int kKinds = 5;
    // "Sales", "Purchase", "Stock", "Profit", "Edit Log".
    static QString kindName(Kind kind);

    explicit ReportController(QObject *parent = nullptr);

    // Reads the stock and counts and sums the selected report. A failure keeps what the last load found
    // and is reported through failed() as "Failed to load report data: " and its text.
    void load();
    void setKind(Kind kind);
    // Trimmed and in lower case; counts and sums the selected report again.
    void setSearch(const QString &text);

    Kind kind() const { return m_kind; }
    const QString &search() const { return m_search; }
    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }

    // Rows and sums of the selected report under the search. For the stock, `total` is the quantity and
    // `paid` the value; for sold lines, `total`, `paid` and `balance` are sales value, cost and profit.
    int rowCount() const;
    ReportSums sums() const;

    const BillListRow &billRow(int index);
    const SoldLineRow &lineRow(int index);
    const EditLogRow &editRow(int index);
    const StockRow &stockRow(int index) const;

signals:
    void failed(const QString &message);

private:
    void recount();
    void countSelected();
    void filterStock();
    // The row at `index` of the selected report, read with its window; `missing` when that fails.
    template<typename Row>
    const Row &windowRow(RowWindows<Row> &windows, int index, const Row &missing,
                         const typename RowWindows<Row>::Fetch &fetch)
    {
        try {
            return windows.at(index, rowCount(), fetch);
        } catch (const std::exception &e) {
            fail(e);
            return missing;
        }
    }
    void fail(const std::exception &e);

    Kind m_kind = Kind::Sales;
    QString m_search;
    bool m_loading = false;
    bool m_loaded = false;
    // The selected report's sums under the search, per report; unset until counted.
    std::array<std::optional<ReportSums>, kKinds> m_sums;
    std::vector<StockRow> m_stock;
    bool m_stockFresh = false;
    std::vector<int> m_stockShown;
    RowWindows<BillListRow> m_sales, m_purchases;
    RowWindows<SoldLineRow> m_lines;
    RowWindows<EditLogRow> m_edits;
    BillListRow m_missingBill;
    SoldLineRow m_missingLine;
    EditLogRow m_missingEdit;
    StockRow m_missingStock;
};
