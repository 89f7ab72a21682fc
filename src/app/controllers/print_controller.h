#pragma once

#include "core/change_notifier.h"
#include "models/print_bill_model.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The bills of the print page: sales and purchases in one list, narrowed by filters and read a page of
// eight at a time, and the assembly of one bill for its document.
class PrintController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintController)

public:
    static constexpr int kPageSize = 8;

    // Starts with the filter choices and the first page unless `load` is false.
    explicit PrintController(QObject *parent = nullptr, bool load = true);

    // The bill a summary names, with its lines and payments. Throws LedgerError ("Sale not found") or the
    // store's error; the lists call it without a controller of their own.
    static PrintBillModel assembleBill(const TransactionSummary &summary);

    void loadTransactions();
    // Takes the summary by value: the list it comes from is redrawn while the bill is read.
    std::optional<PrintBillModel> generateBillForTransaction(TransactionSummary summary);

    void setFilterType(const QString &type);
    void setFilterDate(const QString &date);
    void setCustomDateRange(const QDate &start, const QDate &end);
    void setFilterParty(const std::optional<QString> &party);
    void setFilterProduct(const std::optional<QString> &product);
    void setFilterPaymentStatus(const QString &status);
    void setAmountRange(std::optional<double> min, std::optional<double> max);
    void setSearchInvoice(const QString &text);
    void setSearchGeneral(const QString &text);
    void clearFilters();
    void setPage(int page);

    const QString &filterType() const { return m_filterType; }
    const QString &filterDate() const { return m_filterDate; }
    const std::optional<QDate> &customStartDate() const { return m_customStart; }
    const std::optional<QDate> &customEndDate() const { return m_customEnd; }
    const std::optional<QString> &filterParty() const { return m_filterParty; }
    const std::optional<QString> &filterProduct() const { return m_filterProduct; }
    const QString &filterPaymentStatus() const { return m_filterStatus; }
    std::optional<double> minAmount() const { return m_minAmount; }
    std::optional<double> maxAmount() const { return m_maxAmount; }
    const QString &searchInvoice() const { return m_searchInvoice; }
    const QString &searchGeneral() const { return m_searchGeneral; }
    const QStringList &partyNames() const { return m_partyNames; }
    const QStringList &productNames() const { return m_productNames; }
    const std::vector<TransactionSummary> &transactions() const { return m_transactions; }
    int currentPage() const { return m_currentPage; }
    std::int64_t totalCount() const { return m_totalCount; }
    int pageCount() const;
    const std::optional<PrintBillModel> &currentBill() const { return m_currentBill; }
    bool isLoading() const { return m_loading; }
    const QString &errorMessage() const { return m_error; }

    // The pager's entries for `pages` pages around `current`: page numbers, and 0 for "...".
    static std::vector<int> pagerEntries(int current, int pages);

    void _loadFilterData();
    void _updatePartyList();

private:
    void reloadFromFirstPage();

    QString m_filterType = QStringLiteral("All");
    QString m_filterDate = QStringLiteral("All Dates");
    std::optional<QDate> m_customStart;
    std::optional<QDate> m_customEnd;
    std::optional<QString> m_filterParty;
    std::optional<QString> m_filterProduct;
    QString m_filterStatus = QStringLiteral("All");
    std::optional<double> m_minAmount;
    std::optional<double> m_maxAmount;
    QString m_searchInvoice;
    QString m_searchGeneral;
    QStringList m_partyNames;
    QStringList m_productNames;
    std::vector<TransactionSummary> m_transactions;
    int m_currentPage = 1;
    std::int64_t m_totalCount = 0;
    std::optional<PrintBillModel> m_currentBill;
    bool m_loading = false;
    QString m_error;
};
