/*
 * Gives GoogleTest readable forms for Qt strings, string lists, variants, sizes and rectangles.
 * Each overload only writes to the given stream.
 */
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <ostream>

// Readable failure messages for the Qt values tests compare (found by GoogleTest through ADL).
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}

// An invalid variant prints as QVariant(). Others show their type name and toString text.
inline void PrintTo(const QVariant &value, std::ostream *os)
{
    if (!value.isValid())
        *os << "QVariant()";
    else
        *os << "QVariant(" << value.typeName() << ", " << value.toString().toStdString() << ')';
}

inline void PrintTo(const QSize &value, std::ostream *os)
{
    *os << value.width() << "x" << value.height();
}

// Prints as width x height + x + y, so a 100×50 rectangle at (10, 20) prints 100x50+10+20.
inline void PrintTo(const QRect &value, std::ostream *os)
{
    *os << value.width() << "x" << value.height() << "+" << value.x() << "+" << value.y();
}
