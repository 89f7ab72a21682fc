/*
 * Indexes summary rows by party id and adds up their sums once, when built.
 */
#include "models/party_summaries.h"

PartySummaries::PartySummaries(std::vector<PartySummary> rows)
    : m_rows(std::move(rows))
{
    m_index.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // A repeated id keeps its first row, since emplace leaves an existing key alone, but every
        // row still counts in the sums.
        m_index.emplace(m_rows[i].id, i);
        m_totals.total += m_rows[i].total;
        m_totals.paid += m_rows[i].paid;
        m_totals.pending += m_rows[i].pending;
    }
}

PartySummary PartySummaries::find(std::int64_t partyId) const
{
    const auto it = m_index.find(partyId);
    if (it == m_index.end())
        return PartySummary{.id = partyId};
    return m_rows[it->second];
}
