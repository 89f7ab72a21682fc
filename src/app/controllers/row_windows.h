#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

// Rows of a long list read a window at a time, as they are asked for. A window far down the list is read
// from its oldest end (the shorter walk); at most `kept` windows stay, the farthest from the one just
// read let go first.
template<typename Row> class RowWindows
{
public:
    // Reads `limit` rows at `offset` counted from the newest end, or from the oldest end when
    // `fromOldest`, and gives them back in list order. May throw; the window then stays unread.
    using Fetch = std::function<std::vector<Row>(std::int64_t offset, std::int64_t limit, bool fromOldest)>;

    explicit RowWindows(int size = 200, std::size_t kept = 16)
        : m_size(size)
        , m_kept(kept)
    {}

    void clear() { m_windows.clear(); }

    // The row at `index` of a list of `count` rows; `missing` when it cannot be read.
    const Row &at(int index, int count, const Fetch &fetch)
    {
        if (index < 0 || index >= count)
            return m_missing;
        const int window = index / m_size;
        auto it = m_windows.find(window);
        if (it == m_windows.end()) {
            const std::int64_t start = std::int64_t{window} * m_size;
            const std::int64_t size = std::min<std::int64_t>(m_size, count - start);
            const bool fromOldest = start > count / 2;
            std::vector<Row> rows = fetch(fromOldest ? count - start - size : start, size, fromOldest);
            if (m_windows.size() >= m_kept) {
                auto farthest = m_windows.begin();
                for (auto w = m_windows.begin(); w != m_windows.end(); ++w) {
                    if (std::abs(w->first - window) > std::abs(farthest->first - window))
                        farthest = w;
                }
                m_windows.erase(farthest);
            }
            it = m_windows.emplace(window, std::move(rows)).first;
        }
        const std::size_t at = static_cast<std::size_t>(index - window * m_size);
        return at < it->second.size() ? it->second[at] : m_missing;
    }

private:
    int m_size;
    std::size_t m_kept;
    std::map<int, std::vector<Row>> m_windows;
    Row m_missing{};
};
