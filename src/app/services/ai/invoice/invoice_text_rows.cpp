/*
 * Turns three kinds of input into the TextRow cells the parser reads: positioned page words, plain
 * text and CSV. rowsFromWords groups words into lines by their vertical centres, then splits each
 * line into cells at gaps wider than 1.2 times the line's median word height. The plain-text and
 * CSV readers split each text line on separators instead. The three functions share no state.
 */
#include "services/ai/invoice/invoice_text_parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace invoice_parser {

std::vector<TextRow> rowsFromWords(std::vector<WordBox> words)
{
    std::vector<TextRow> rows;
    // Blank words and boxes of zero height are dropped, since a zero height would make both the
    // line test and the median gap zero.
    std::erase_if(words, [](const WordBox &w) { return w.text.trimmed().isEmpty() || w.box.height() <= 0; });
    // Pages sort first, so a line never mixes pages; the stable sort keeps words with equal
    // centres in input order.
    std::stable_sort(words.begin(), words.end(), [](const WordBox &a, const WordBox &b) {
        if (a.page != b.page)
            return a.page < b.page;
        return a.box.center().y() < b.box.center().y();
    });
    std::vector<std::vector<WordBox>> lines;
    double lineCentre = 0, lineHeight = 0;
    int linePage = -1;
    for (const WordBox &w : words) {
        const double c = w.box.center().y();
        // A word starts a new line if its centre is more than half the taller height away from the
        // line's centre; with line centre 100 and heights 10, a centre of 104 joins and 106 starts
        // a new line.
        if (lines.empty() || w.page != linePage ||
            std::abs(c - lineCentre) > 0.5 * std::max(lineHeight, w.box.height())) {
            lines.push_back({w});
            lineCentre = c;
            lineHeight = w.box.height();
            linePage = w.page;
        } else {
            lines.back().push_back(w);
            const double n = static_cast<double>(lines.back().size());
            // This keeps a running mean of the centres without storing a sum, because n already
            // counts the new word.
            lineCentre += (c - lineCentre) / n;
            lineHeight = std::max(lineHeight, w.box.height());
        }
    }
    for (auto &line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const WordBox &a, const WordBox &b) { return a.box.left() < b.box.left(); });
        // Median word height sets the gap that separates columns.
        std::vector<double> heights;
        for (const WordBox &w : line)
            heights.push_back(w.box.height());
        std::nth_element(heights.begin(), heights.begin() + static_cast<long>(heights.size() / 2),
                         heights.end());
        // With heights 10, 12 and 11 the median is 11 and the gap 13.2; a line always holds at
        // least one word.
        const double gap = heights[heights.size() / 2] * 1.2;
        TextRow row;
        QString cell;
        double right = 0;
        for (const WordBox &w : line) {
            // Because right is the furthest right edge so far, overlapping words never open a
            // cell.
            if (!cell.isEmpty() && w.box.left() - right > gap) {
                row.cells << cell;
                cell.clear();
            }
            if (!cell.isEmpty())
                cell += QLatin1Char(' ');
            // NFKC: ligatures ("ﬁ") and compatibility forms become plain letters.
            cell += w.text.trimmed().normalized(QString::NormalizationForm_KC);
            right = std::max(right, w.box.right());
        }
        if (!cell.isEmpty())
            row.cells << cell;
        rows.push_back(row);
    }
    return rows;
}

std::vector<TextRow> rowsFromPlainText(const QString &text)
{
    std::vector<TextRow> rows;
    // A single space stays inside a cell, so "Rate per kg" is one cell.
    static const QRegularExpression split(QStringLiteral(R"(\t+|\s*\|\s*| {2,})"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        TextRow row;
        for (const QString &cell : line.split(split, Qt::SkipEmptyParts))
            if (!cell.trimmed().isEmpty())
                row.cells << cell.trimmed().normalized(QString::NormalizationForm_KC);
        if (!row.cells.isEmpty())
            rows.push_back(row);
    }
    return rows;
}

std::vector<TextRow> rowsFromCsv(const QString &text)
{
    std::vector<TextRow> rows;
    // Whichever separator occurs more often in the whole text wins; on a tie, comma is used.
    const QChar sep =
        text.count(QLatin1Char(';')) > text.count(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        TextRow row;
        QString cell;
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar ch = line[i];
            if (quoted) {
                // Inside quotes, a doubled quote is one literal quote and separators are kept.
                if (ch == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else if (ch == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    cell += ch;
                }
            } else if (ch == QLatin1Char('"')) {
                quoted = true;
            } else if (ch == sep) {
                row.cells << cell.trimmed();
                cell.clear();
            } else if (ch != QLatin1Char('\r')) {
                cell += ch;
            }
        }
        row.cells << cell.trimmed();
        // Empty cells are removed, so "a,,b" gives two cells and column positions shift.
        row.cells.removeAll(QString());
        if (!row.cells.isEmpty())
            rows.push_back(row);
    }
    return rows;
}

} // namespace invoice_parser
