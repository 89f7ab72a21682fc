#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

// Rows of a long list read a window at a time, as they are asked for. The newer half of the list is cut
// into windows from the newest end and the older half from the oldest end (the shorter walk), so the
// rows at either end of the list are one window; at most `kept` windows stay, the farthest from the one
// just read let go first.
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
        const bool fromOldest = count > m_size && index > count / 2; // a short list is one window
        const int slot = fromOldest ? (count - 1 - index) / m_size : index / m_size;
        const int key = fromOldest ? -1 - slot : slot;
        auto it = m_windows.find(key);
        if (it == m_windows.end()) {
            const std::int64_t offset = std::int64_t{slot} * m_size;
            const std::int64_t size = std::min<std::int64_t>(m_size, count - offset);
            Window read{fromOldest ? count - offset - size : offset, fetch(offset, size, fromOldest)};
            if (m_windows.size() >= m_kept) {
                auto farthest = m_windows.begin();
                for (auto w = m_windows.begin(); w != m_windows.end(); ++w) {
                    if (std::abs(w->second.start - read.start) >
                        std::abs(farthest->second.start - read.start))
                        farthest = w;
                }
                m_windows.erase(farthest);
            }
            it = m_windows.emplace(key, std::move(read)).first;
        }
        const std::int64_t at = index - it->second.start;
        return at >= 0 && at < static_cast<std::int64_t>(it->second.rows.size())
                   ? it->second.rows[static_cast<std::size_t>(at)]
                   : m_missing;
    }

private:
    struct Window
    {
        std::int64_t start = 0; // the list index of its first row
        std::vector<Row> rows;
    };

    int m_size;
    std::size_t m_kept;
    std::map<int, Window> m_windows;
    Row m_missing{};
};
