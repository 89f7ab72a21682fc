#pragma once

#include "core/change_notifier.h"
#include "core/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The dashboard's figures for one period, read from the store; listeners are told when a load starts
// and when it ends.
class DashboardController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardController)

public:
    // Texts compared with the store's date-times: starts are "yyyy-MM-dd", ends "yyyy-MM-ddT23:59:59".
    struct PeriodBounds
    {
        QString start;
        QString end;
        QString previousStart;
        QString previousEnd;

        bool operator==(const PeriodBounds &) const = default;
    };

    // "Today", "This Week", "This Month", "Last Month", in drop-down order.
    static const QStringList &periods();
    // The bounds of `period` and of the period it is compared with; an unknown period counts as
    // "This Month".
    static PeriodBounds periodBounds(const QString &period, const QDateTime &now);

    // The totals of one load and what is derived from them alone.
    struct Figures
    {
        double purchases = 0.0;
        double sales = 0.0;
        double stockValue = 0.0; // now, whatever the period
        double profit = 0.0;
        double previousPurchases = 0.0;
        double previousSales = 0.0;
        double previousProfit = 0.0;

        // Up to three observations on the figures, or the ready line when there is none; `period` is
        // written into them as stored ("This Month").
        QStringList insightLines(const QString &period) const;
        // Profit as a share of sales in 0..1; 1 for a profit without sales.
        double earningsGoalPercentage() const;
        // Relative widths of purchases, stock value and sales, each 1..100; equal when all are 0.
        std::array<int, 3> allocationShares() const;
    };

    // "+12% vs last period", "-8% vs last period", or "Active" when `previous` is not above 0.
    static QString changeText(double current, double previous);
    // The change in percent, 0 when `previous` is not above 0.
    static double growth(double current, double previous);

    explicit DashboardController(QObject *parent = nullptr);

    // Reloads every figure, for `period` when given (it then replaces the stored one). A failing step
    // ends the load, keeping what was read before it; the failure goes to the debug log only.
    void loadDashboard(const std::optional<QString> &period = std::nullopt);

    bool isLoading() const { return m_loading; }
    const QString &period() const { return m_period; }

    const Figures &figures() const { return m_figures; }
    double purchasesTotal() const { return m_figures.purchases; }
    double salesTotal() const { return m_figures.sales; }
    double stockValue() const { return m_figures.stockValue; }
    double profitTotal() const { return m_figures.profit; }
    double previousPurchases() const { return m_figures.previousPurchases; }
    double previousSales() const { return m_figures.previousSales; }
    double previousProfit() const { return m_figures.previousProfit; }
    // Rows of t_date ("yyyy-MM-dd"), p_total, s_total, one per day with a bill, oldest first.
    const Rows &chartRows() const { return m_chartRows; }
    // Up to ten bill lines, newest first: date, type ("Purchase" or "Sale"), party, product, quantity,
    // amount (the bill's total), status, invoice_number, payment_method, id (the bill's).
    const Rows &recentTransactions() const { return m_recentTransactions; }
    // Number of recent transactions of a type ("Sale" or "Purchase").
    int recentTransactionCount(const QString &type) const;
    std::int64_t lowStockCount() const { return m_lowStockCount; }
    std::int64_t overdueSalesCount() const { return m_overdueSalesCount; }
    const QStringList &insights() const { return m_insights; }

    QString formatSalesGrowth() const { return changeText(m_figures.sales, m_figures.previousSales); }
    QString formatPurchasesGrowth() const
    {
        return changeText(m_figures.purchases, m_figures.previousPurchases);
    }
    QString formatProfitGrowth() const { return changeText(m_figures.profit, m_figures.previousProfit); }
    double salesGrowth() const { return growth(m_figures.sales, m_figures.previousSales); }
    double purchasesGrowth() const { return growth(m_figures.purchases, m_figures.previousPurchases); }
    double profitGrowth() const { return growth(m_figures.profit, m_figures.previousProfit); }

    double earningsGoalPercentage() const { return m_figures.earningsGoalPercentage(); }
    std::array<int, 3> allocationShares() const { return m_figures.allocationShares(); }

private:
    void _generateAiInsights();

    bool m_loading = false;
    QString m_period = QStringLiteral("This Month");
    Figures m_figures;
    Rows m_chartRows;
    Rows m_recentTransactions;
    std::int64_t m_lowStockCount = 0;
    std::int64_t m_overdueSalesCount = 0;
    QStringList m_insights;
};
