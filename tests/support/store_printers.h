/*
 * gtest PrintTo overloads so failing assertions show store values and rows. An empty value prints
 * as NULL, an integer as it is, a real with an r suffix to tell it from an integer, and a text
 * through the QString printer.
 */
#pragma once

#include "core/value.h"
#include "support/qt_printers.h"

#include <ostream>

// Readable failure messages for store values and rows.
inline void PrintTo(const Value &value, std::ostream *os)
{
    if (std::holds_alternative<std::monostate>(value))
        *os << "NULL";
    else if (const auto *i = std::get_if<std::int64_t>(&value))
        *os << *i;
    else if (const auto *d = std::get_if<double>(&value))
        *os << *d << 'r';
    else
        PrintTo(std::get<QString>(value), os);
}

inline void PrintTo(const Row &row, std::ostream *os)
{
    *os << '{';
    // Each column prints as column=value followed by a space, so a two-column row looks like {id=1
    // name=NULL }.
    for (const auto &[column, value] : row) {
        *os << column.toStdString() << '=';
        PrintTo(value, os);
        *os << ' ';
    }
    *os << '}';
}
