#pragma once

#include "core/value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Lenient readers for values taken from rows: they never throw, odd values give absent or a fallback.

// An integer as is, a real truncated toward zero, a text read as a decimal whole number.
std::optional<std::int64_t> asIntOrNull(const Value &value);
std::int64_t asInt(const Value &value);

// The first column of the first row, as asInt reads it; 0 when there is no row (a COUNT or MAX query).
std::int64_t firstInt(const Rows &rows);

// An integer or real as a real, a text read as a number; absent or unreadable gives the fallback.
double asDouble(const Value &value, double fallback = 0.0);

// The text form of any value (12, 12.5, 12.0); absent gives the fallback.
QString asString(const Value &value, const QString &fallback = {});
// As asString, but absent and the empty text give absent.
std::optional<QString> asStringOrNull(const Value &value);

// True exactly when the value reads as the integer 1.
bool asFlag(const Value &value);

// ISO-8601 text: yyyy-MM-dd or yyyyMMdd, optionally "T" or " " and HH[:mm[:ss[.f{1,6}]]], optionally "Z" or
// ±HH:mm (a UTC instant then). A date alone is local midnight; a time without zone is local time.
std::optional<QDateTime> asDateOrNull(const Value &value);
std::optional<QDateTime> asDateOrNull(const QDateTime &value);
// As asDateOrNull, with the current local time in place of absent.
QDateTime asDate(const Value &value);
QDateTime asDate(const QDateTime &value);
