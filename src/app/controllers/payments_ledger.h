#pragma once

#include "controllers/row_windows.h"
#include "core/change_notifier.h"
#include "models/payment_ledger_row.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Every recorded payment with its party and bill, newest payment date first, filtered by channel and a
// search in SQL. Rows are read in windows as they are asked for, so a table over hundreds of thousands
// of payments reads only what is on screen. The day's and the month's money in and out are summed by
// the store over those dates alone.
class PaymentsLedger final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsLedger)

public:
    explicit PaymentsLedger(QObject *parent = nullptr);

    // The channels offered; "UPI / Online" takes in payments stored as "UPI" too.
    static QStringList channels();

    // Sums and the number of rows passing the filters. A failure keeps the last rows and sums and leaves
    // its message in error().
    void load();
    void setChannel(const QString &channel);
    void setSearch(const QString &text);

    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }
    const QString &error() const { return m_error; }
    const QString &channel() const { return m_channel; }
    const QString &search() const { return m_search; }
    double todayInflow() const { return m_todayIn; }
    double monthInflow() const { return m_monthIn; }
    double todayOutflow() const { return m_todayOut; }
    double monthOutflow() const { return m_monthOut; }

    int rowCount() const { return m_count; }
    // The row at `index` (0 = newest) of the filtered list; read with its window on first use. A row that
    // cannot be read comes back empty (id 0) and the failure is in error().
    const PaymentLedgerRow &row(int index);

private:
    void recount();

    QString m_channel;
    QString m_search;
    QString m_error;
    bool m_loading = false;
    bool m_loaded = false;
    int m_count = 0;
    double m_todayIn = 0, m_monthIn = 0, m_todayOut = 0, m_monthOut = 0;
    RowWindows<PaymentLedgerRow> m_windows;
    PaymentLedgerRow m_missing;
};
