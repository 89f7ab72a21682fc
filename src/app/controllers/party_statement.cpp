/*
 * Holds one party's statement for a single bill type. load reads the totals and the newest
 * edit-log entries for the party, and the page methods read lines, payments and pending bills of
 * the loaded party on demand. Every page read goes through one helper that either records the
 * store's message in the shared page error or clears it on success. The net paid sum is read once
 * per load and then cached.
 */
#include "controllers/party_statement.h"

#include "database/database_helper.h"

QString PartyStatement::auditReference() const
{
    // Sale maps to "Customer"; any other bill type maps to "Vendor".
    return m_type == BillType::Sale ? QStringLiteral("Customer") : QStringLiteral("Vendor");
}

void PartyStatement::load(std::int64_t partyId)
{
    // The version advances before the reads, so even a failed load changes it.
    ++m_version;
    try {
        DatabaseHelper &db = DatabaseHelper::instance();
        m_totals = db.getPartyStatementTotals(m_type, partyId);
        m_changes = db.getAuditLog(auditReference(), partyId, kRecentChanges);
        // The cached sum belongs to the previous load and is dropped here.
        m_netPaid.reset();
        m_partyId = partyId;
    } catch (...) {
        // The statement is emptied and the store's exception is passed on; the version has already
        // moved.
        clear();
        throw;
    }
}

void PartyStatement::clear()
{
    m_partyId.reset();
    m_totals = {};
    m_changes.clear();
    m_netPaid.reset();
}

namespace {

// Catches only std::exception: the read's value comes back, or nothing with the message stored. A
// success clears any earlier message.
template<typename Read> auto page(QString &error, Read read) -> std::optional<decltype(read())>
{
    try {
        auto rows = read();
        error.clear();
        return rows;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace

std::optional<PartyLinesPage> PartyStatement::lines(const std::optional<BillCursor> &after, int bills)
{
    // With no loaded party, the result is an empty page rather than a failure, and the page error
    // is left as it was.
    if (!m_partyId)
        return PartyLinesPage{};
    return page(m_pageError, [&] {
        return DatabaseHelper::instance().getPartyLinesPage(m_type, *m_partyId, after, bills);
    });
}

std::optional<std::vector<PartyPayment>> PartyStatement::payments(const std::optional<PaymentCursor> &after,
                                                                  int limit)
{
    if (!m_partyId)
        return std::vector<PartyPayment>{};
    return page(m_pageError, [&] {
        return DatabaseHelper::instance().getPartyPaymentsPage(m_type, *m_partyId, after, limit);
    });
}

std::optional<std::vector<PendingBill>> PartyStatement::pendingBills(const std::optional<BillCursor> &after,
                                                                     int limit)
{
    if (!m_partyId)
        return std::vector<PendingBill>{};
    return page(m_pageError, [&] {
        return DatabaseHelper::instance().getPartyPendingBills(m_type, *m_partyId, after, limit);
    });
}

std::optional<double> PartyStatement::netPaid()
{
    if (!m_partyId)
        return 0.0;
    // A failed read leaves the cache empty, so the next call reads again.
    if (!m_netPaid) {
        m_netPaid =
            page(m_pageError, [&] { return DatabaseHelper::instance().getPartyNetPaid(m_type, *m_partyId); });
    }
    return m_netPaid;
}
