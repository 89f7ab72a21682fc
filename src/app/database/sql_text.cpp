/*
 * Builds small pieces of SQL text: LIKE patterns whose own wildcards are escaped, lists of
 * parameter marks, and the exclusive upper bound of a prefix range.
 */
#include "database/sql_text.h"

namespace sql_text {

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString prefixUpperBound(const QString &prefix)
{
    QString upper = prefix;
    while (!upper.isEmpty()) {
        const char16_t last = upper.back().unicode();
        upper.chop(1);
        if (last != 0xFFFF) {
            upper += QChar(char16_t(last + 1));
            return upper;
        }
    }
    return QStringLiteral("\uFFFF"); // nothing sorts after every text; the caller's prefix was all U+FFFF
}

} // namespace sql_text
