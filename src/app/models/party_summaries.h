#pragma once

#include "models/party_summary.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// The summary rows of all buyers or all sellers, found by party id, with their sums.
class PartySummaries final
{
public:
    PartySummaries() = default;
    explicit PartySummaries(std::vector<PartySummary> rows);

    const std::vector<PartySummary> &rows() const { return m_rows; }
    // The party's row; zeros (with its id) when it has none.
    PartySummary find(std::int64_t partyId) const;
    // Total, paid and pending over all rows; id 0.
    const PartySummary &totals() const { return m_totals; }

private:
    std::vector<PartySummary> m_rows;
    std::unordered_map<std::int64_t, std::size_t> m_index;
    PartySummary m_totals;
};
