#pragma once

#include "controllers/row_windows.h"
#include "core/change_notifier.h"
#include "models/bill_list_row.h"

#include <QString>

// The sales or purchases list: the bills newest first, searched by invoice number and party name in SQL,
// read in windows as they are asked for; the day's and the month's totals, open balances and the total of
// all bills summed by the store.
class BillList final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillList)

public:
    // `type` is "Sale" or "Purchase".
    explicit BillList(QString type, QObject *parent = nullptr);

    const QString &type() const { return m_type; }
    bool isSale() const { return m_type == QLatin1String("Sale"); }

    // Totals and the number of bills passing the search. A failure keeps what the last load found and
    // sets error(): "Failed to load sales: " or "Failed to load purchases: " and the failure's text.
    void load();
    // Trimmed and in lower case; counts again.
    void setSearch(const QString &text);

    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }
    const QString &error() const { return m_error; }
    int rowCount() const { return m_count; }
    const BillListRow &row(int index);

    double dayTotal() const { return m_day; }
    double monthTotal() const { return m_month; }
    double openBalances() const { return m_balances; }
    double allTotals() const { return m_totals; }

private:
    QString failure(const std::exception &e) const;

    QString m_type;
    QString m_search;
    QString m_error;
    bool m_loading = false;
    bool m_loaded = false;
    int m_count = 0;
    double m_day = 0, m_month = 0, m_balances = 0, m_totals = 0;
    RowWindows<BillListRow> m_windows;
    BillListRow m_missing;
};
