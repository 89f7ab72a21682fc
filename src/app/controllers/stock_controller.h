#pragma once

#include "core/change_notifier.h"
#include "models/stock_row.h"

#include <QString>

#include <vector>

// The stock screen's state: every active product with what its batches hold. Notifies when a load starts
// and when it ends; a failed load keeps the rows of the last one and leaves its message in error().
class StockController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockController)

public:
    explicit StockController(QObject *parent = nullptr);

    void loadStocks();
    // Every active product's stock, read from the store; throws when it cannot be read.
    static std::vector<StockRow> readStockRows();

    bool isLoading() const { return m_loading; }
    const QString &error() const { return m_error; }
    const std::vector<StockRow> &stockRows() const { return m_rows; }
    double totalQuantity() const;
    double stockValue() const;

    // A remainder this close to nothing is shown and classed as none.
    static double shownQuantity(double quantity);

    enum class Level
    {
        Out,
        Low,
        In
    };
    static Level levelOf(const StockRow &row);

private:
    std::vector<StockRow> m_rows;
    QString m_error;
    bool m_loading = false;
};
