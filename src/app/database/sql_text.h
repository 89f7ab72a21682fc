#pragma once

#include "core/value.h"

#include <QString>
#include <QStringList>

#include <vector>

// Pieces of SQL text built with bound values, never with the user's text.
namespace sql_text {

// "%text%" for LIKE ? ESCAPE '\': the text's own "%", "_" and "\" match themselves.
QString containsPattern(const QString &text);

// "?, ?, ?" for n values.
QString placeholders(qsizetype n);

// The first text after every text that starts with `prefix` ("2026-12" → "2026-13"), so that
// `col >= prefix AND col < upper` selects the texts starting with it through an index.
QString prefixUpperBound(const QString &prefix);

// Conditions joined with AND, with their values in order.
struct Where
{
    QStringList conditions;
    std::vector<Value> params;

    void add(const QString &condition, std::vector<Value> values = {})
    {
        conditions << condition;
        params.insert(params.end(), values.begin(), values.end());
    }
    QString text() const
    {
        return conditions.isEmpty() ? QString()
                                    : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
};

} // namespace sql_text
