/*
 * A Row keeps its cells in a vector in insertion order, so every lookup is a linear scan by column
 * name.
 */
#include "core/value.h"

void Row::set(const QString &column, Value value)
{
    // set replaces the value in place, keeping the column's position. append adds a second cell
    // even when the name already exists, and find then returns the first one.
    for (auto &cell : m_cells) {
        if (cell.first == column) {
            cell.second = std::move(value);
            return;
        }
    }
    m_cells.emplace_back(column, std::move(value));
}

void Row::remove(const QString &column)
{
    std::erase_if(m_cells, [&](const auto &cell) { return cell.first == column; });
}

const Value *Row::find(QStringView column) const
{
    for (const auto &cell : m_cells) {
        if (cell.first == column)
            return &cell.second;
    }
    return nullptr;
}

Value Row::value(QStringView column) const
{
    const Value *v = find(column);
    return v ? *v : Value{};
}
