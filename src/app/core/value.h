#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// A value as SQLite holds it: null, integer, real or text.
using Value = std::variant<std::monostate, std::int64_t, double, QString>;

inline bool isNull(const Value &v)
{
    return std::holds_alternative<std::monostate>(v);
}

// Null for an absent optional.
template<typename T> Value optionalValue(const std::optional<T> &v)
{
    if (!v)
        return std::monostate{};
    if constexpr (std::is_integral_v<T>)
        return static_cast<std::int64_t>(*v);
    else
        return Value(*v);
}

// One row, or the values of an insert or update: columns in query order.
class Row
{
public:
    Row() = default;
    Row(std::initializer_list<std::pair<QString, Value>> cells)
        : m_cells(cells)
    {}

    // Sets a column, keeping its place when it is already there.
    void set(const QString &column, Value value);
    void append(QString column, Value value) { m_cells.emplace_back(std::move(column), std::move(value)); }
    void remove(const QString &column);

    bool contains(QStringView column) const { return find(column) != nullptr; }
    // Null when the column is absent.
    const Value *find(QStringView column) const;
    Value value(QStringView column) const;

    const std::vector<std::pair<QString, Value>> &cells() const { return m_cells; }
    std::size_t size() const { return m_cells.size(); }
    bool empty() const { return m_cells.empty(); }
    auto begin() const { return m_cells.begin(); }
    auto end() const { return m_cells.end(); }

    bool operator==(const Row &other) const = default;

private:
    std::vector<std::pair<QString, Value>> m_cells;
};

using Rows = std::vector<Row>;
