#pragma once

#include "models/party_statement.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One party's statement as its details screen shows it: the totals and the newest changes, read when it
// loads, and the lines, payments and pending bills, read a page at a time as the screen scrolls. No page
// holds more than a screenful or two, whatever the party's history.
class PartyStatement final
{
public:
    static constexpr int kBillsPerPage = 60;
    static constexpr int kPaymentsPerPage = 150;
    static constexpr int kRecentChanges = 12;

    explicit PartyStatement(BillType type)
        : m_type(type)
    {}

    BillType type() const { return m_type; }
    // "Customer" or "Vendor": how the edit log names the party.
    QString auditReference() const;

    // Reads the totals and the newest changes; throws what the store throws (and then holds nothing).
    void load(std::int64_t partyId);
    void clear();
    bool isLoaded() const { return m_partyId.has_value(); }
    std::optional<std::int64_t> partyId() const { return m_partyId; }
    // Counts the loads: a screen starts its pages again when it changes.
    int version() const { return m_version; }

    const PartyStatementTotals &totals() const { return m_totals; }
    const std::vector<AuditLogRow> &recentChanges() const { return m_changes; }

    // Pages of the loaded party; nothing when the store fails, with its message in pageError().
    std::optional<PartyLinesPage> lines(const std::optional<BillCursor> &after, int bills = kBillsPerPage);
    std::optional<std::vector<PartyPayment>> payments(const std::optional<PaymentCursor> &after,
                                                      int limit = kPaymentsPerPage);
    std::optional<std::vector<PendingBill>> pendingBills(const std::optional<BillCursor> &after,
                                                         int limit = kPaymentsPerPage);
    // The sum of the party's payments, reversals included: read when first asked for after a load (it
    // visits every payment), then kept until the next load.
    std::optional<double> netPaid();
    const QString &pageError() const { return m_pageError; }

private:
    BillType m_type;
    std::optional<std::int64_t> m_partyId;
    int m_version = 0;
    PartyStatementTotals m_totals;
    std::vector<AuditLogRow> m_changes;
    std::optional<double> m_netPaid;
    QString m_pageError;
};
