/*
 * Pulls invoice fields out of rows of text, whether those rows came from a PDF's text layer, OCR
 * or a text file. parseRows makes three passes over the rows. The first finds the invoice number,
 * GSTIN, dates and supplier. The second finds line items below the table header, with parseItemRow
 * searching each row for a consistent quantity × rate ≈ amount. The third picks up the labelled
 * totals. readNumber, readDate and readGstin are public and are also used by the JSON reader.
 * scoreConfidence rates the finished data by what was found and how well it adds up; a value not
 * found is left empty.
 */
#include "services/ai/invoice/invoice_text_parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace invoice_reading {

// Example: 10 × 85 with a 50 discount gives 800.
double expectedLineTotal(const ExtractedInvoiceItem &item)
{
    if (!item.quantity || !item.unitPrice)
        return 0.0;
    return *item.quantity * *item.unitPrice - item.discount;
}

void recomputeTotals(ExtractedInvoiceData &data)
{
    double subtotal = 0.0;
    for (const ExtractedInvoiceItem &item : data.items)
        subtotal += item.total;
    data.subtotal = subtotal;
    // Clamped at 0, so a discount larger than subtotal plus tax yields a total of 0, not a
    // negative one.
    data.totalAmount = std::max(0.0, subtotal + data.tax - data.discount);
}

} // namespace invoice_reading

namespace invoice_parser {

namespace {

using Rx = QRegularExpression;

// Example: "1,25,000.50" and "125000.50" both match, while "18%", "12/03" and "INV-204" yield
// nothing. The lookarounds reject a number glued to a letter, a slash, a hyphen or a percent sign.
const Rx &numberRx()
{
    // Indian or western grouping, optional decimals; not part of a word, a date or a percentage.
    static const Rx rx(QStringLiteral(
        R"((?<![\w.,/:-])(\d{1,3}(?:,\d{2,3})+(?:\.\d+)?|\d+(?:\.\d+)?)(?![\w,/%-])(?!\.\d)(?!\s*%))"));
    return rx;
}

QString stripCurrency(QString text)
{
    // The rupee sign, "Rs", "Rs." and "INR" become a space, so "₹1,200" and "Rs.1200" both leave a
    // bare number.
    text.replace(QChar(0x20B9), QLatin1Char(' '));
    static const Rx rs(QStringLiteral(R"(\b(?:Rs\.?|INR)\s*)"), Rx::CaseInsensitiveOption);
    text.replace(rs, QStringLiteral(" "));
    return text;
}

// Every amount in a text, in order.
std::vector<double> amountsIn(const QString &raw)
{
    std::vector<double> out;
    const QString text = stripCurrency(raw);
    auto it = numberRx().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Grouping commas are removed before conversion: "1,25,000" becomes 125000.
        QString n = m.captured(1);
        n.remove(QLatin1Char(','));
        bool ok = false;
        const double v = n.toDouble(&ok);
        if (ok)
            out.push_back(v);
    }
    return out;
}

bool near(double a, double b, double tolerance = 0.05)
{
    // The extra 1e-9 absorbs floating-point error, so a difference of exactly 0.05 still counts as
    // near.
    return std::abs(a - b) <= tolerance + 1e-9;
}

const QStringList &unitWords()
{
    static const QStringList units = {
        QStringLiteral("kg"),     QStringLiteral("kgs"),     QStringLiteral("g"),
        QStringLiteral("gm"),     QStringLiteral("gms"),     QStringLiteral("pcs"),
        QStringLiteral("pc"),     QStringLiteral("nos"),     QStringLiteral("no"),
        QStringLiteral("bag"),    QStringLiteral("bags"),    QStringLiteral("box"),
        QStringLiteral("boxes"),  QStringLiteral("ltr"),     QStringLiteral("ltrs"),
        QStringLiteral("l"),      QStringLiteral("litre"),   QStringLiteral("ml"),
        QStringLiteral("mtr"),    QStringLiteral("m"),       QStringLiteral("dozen"),
        QStringLiteral("doz"),    QStringLiteral("qtl"),     QStringLiteral("quintal"),
        QStringLiteral("ton"),    QStringLiteral("tons"),    QStringLiteral("pack"),
        QStringLiteral("packs"),  QStringLiteral("pkt"),     QStringLiteral("pkts"),
        QStringLiteral("bottle"), QStringLiteral("bottles"), QStringLiteral("carton"),
        QStringLiteral("ctn"),    QStringLiteral("tin"),     QStringLiteral("tins"),
        QStringLiteral("bundle"), QStringLiteral("roll"),    QStringLiteral("set"),
        QStringLiteral("sets"),   QStringLiteral("unit"),    QStringLiteral("units"),
        QStringLiteral("sack"),   QStringLiteral("jar"),
    };
    return units;
}

bool isUnit(const QString &token)
{
    // Case and a trailing dot are ignored: "Kgs." is checked as "kgs".
    QString t = token.trimmed().toLower();
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return !t.isEmpty() && unitWords().contains(t);
}

QString clean(QString s)
{
    s = s.simplified();
    // Strips label and table punctuation from both ends: "- Rice 25kg |" becomes "Rice 25kg".
    while (!s.isEmpty() && QStringLiteral(":-|,;").contains(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && QStringLiteral(":-|,;").contains(s.back()))
        s.chop(1);
    return s.trimmed();
}

int letterCount(const QString &s)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](QChar c) { return c.isLetter(); }));
}

int digitCount(const QString &s)
{
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }));
}

// Rows whose words describe a summary, a label or the parties, never an item.
bool isSummaryText(const QString &text)
{
    // Anchored at the start of the text and closed by a word boundary, so "Total 1200" matches but
    // "Totalite Salt" does not.
    static const Rx rx(
        QStringLiteral(
            R"(^\s*(?:sub[\s-]*total|total|grand\s+total|net\s+(?:amount|payable)|taxable|c\s*gst|)"
            R"(s\s*gst|i\s*gst|ut\s*gst|gst|tax|discount|less|round|amount|balance|invoice|bill|)"
            R"(inv\b|date|gstin|phone|mobile|email|page|continued|hsn|state|place)\b)"),
        Rx::CaseInsensitiveOption);
    return rx.match(text).hasMatch();
}

struct Header
{
    // found false and row −1 when no header row exists; rateBeforeQty then stays false, so
    // quantity is assumed to come first.
    bool found = false;
    int row = -1;
    bool rateBeforeQty = false;
};

Header findHeader(const std::vector<TextRow> &rows)
{
    static const Rx qty(QStringLiteral(R"(\b(?:qty|quantity)\b)"), Rx::CaseInsensitiveOption);
    static const Rx rate(QStringLiteral(R"(\b(?:rate|price|unit\s*price)\b)"), Rx::CaseInsensitiveOption);
    // The first row holding both a quantity word and a rate word is the header. The column order
    // is taken from where each word first appears.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const QString text = rows[i].text();
        const auto q = qty.match(text);
        const auto r = rate.match(text);
        if (q.hasMatch() && r.hasMatch())
            return {true, i, r.capturedStart() < q.capturedStart()};
    }
    return {};
}

struct Token
{
    QString text;
    int cell = 0;
    std::optional<double> number;
    bool unit = false;
    bool percent = false;
};

std::vector<Token> tokensOf(const TextRow &row)
{
    std::vector<Token> tokens;
    // Splits a number glued to a known unit, so "10kg" becomes a number token and a unit token.
    // "10x" stays one token, because "x" is not a unit.
    static const Rx glued(QStringLiteral(R"(^(\d+(?:\.\d+)?)([A-Za-z]+\.?)$)")); // "10kg"
    for (int c = 0; c < row.cells.size(); ++c) {
        const QStringList words = stripCurrency(row.cells[c]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &w : words) {
            const auto g = glued.match(w);
            if (g.hasMatch() && isUnit(g.captured(2))) {
                tokens.push_back({g.captured(1), c, g.captured(1).toDouble(), false, false});
                tokens.push_back({g.captured(2), c, std::nullopt, true, false});
                continue;
            }
            // A token may be at once a number, a unit or end in '%'. A percentage such as "18%"
            // fails readNumber and so carries no number.
            Token t{w, c, readNumber(w), isUnit(w), w.endsWith(QLatin1Char('%'))};
            tokens.push_back(t);
        }
    }
    return tokens;
}

// One item row: description, qty, unit, rate, amount. Nothing when the row does not hold a consistent
// qty × rate ≈ amount (or exactly three numbers after a description, read in the header's order).
std::optional<ExtractedInvoiceItem> parseItemRow(const TextRow &row, const Header &header)
{
    const std::vector<Token> tokens = tokensOf(row);
    // At least a description word and three numbers are needed.
    if (tokens.size() < 4)
        return std::nullopt;
    // Skip a serial number ("1", "1.", "01").
    std::size_t start = 0;
    static const Rx serial(QStringLiteral(R"(^\d{1,3}[.)]?$)"));
    // The leading serial number is skipped only when more than four tokens remain, so a row of
    // exactly four keeps its first word as description.
    if (serial.match(tokens[0].text).hasMatch() && tokens.size() > 4)
        start = 1;
    // Description: when the layout gave cells, the first cell from `start` with letters; else the words
    // up to the first number.
    std::size_t descBegin = start, descEnd = start;
    // With three or more cells, the description is the whole first cell holding a word of two or
    // more letters that is neither number nor unit. This keeps digits inside the description
    // ("Rice 25 kg") out of the number search.
    const bool cellular = row.cells.size() >= 3;
    if (cellular) {
        int descCell = -1;
        for (std::size_t i = start; i < tokens.size(); ++i) {
            if (!tokens[i].number && !tokens[i].unit && letterCount(tokens[i].text) >= 2) {
                descCell = tokens[i].cell;
                break;
            }
        }
        if (descCell < 0)
            return std::nullopt;
        while (descBegin < tokens.size() && tokens[descBegin].cell != descCell)
            ++descBegin;
        descEnd = descBegin;
        while (descEnd < tokens.size() && tokens[descEnd].cell == descCell)
            ++descEnd;
    } else {
        descBegin = start;
        descEnd = start;
        while (descEnd < tokens.size() && !tokens[descEnd].number)
            ++descEnd;
    }
    QStringList descWords;
    for (std::size_t i = descBegin; i < descEnd; ++i)
        descWords << tokens[i].text;
    QString description = clean(descWords.join(QLatin1Char(' ')));
    // Rejects rows that read as a label or summary ("Total", "CGST ...") and descriptions with
    // fewer than two letters.
    if (letterCount(description) < 2 || isSummaryText(description))
        return std::nullopt;

    // Candidate numbers after the description.
    std::vector<std::size_t> nums;
    for (std::size_t i = descEnd; i < tokens.size(); ++i)
        if (tokens[i].number && !tokens[i].percent)
            nums.push_back(i);
    // Quantity, rate and amount need three distinct numbers.
    if (nums.size() < 3)
        return std::nullopt;

    struct Pick
    {
        std::size_t q, r, a;
        int score;
    };
    std::optional<Pick> best;
    // Tries every ordered triple of distinct numbers. A triple counts only when the quantity is
    // positive and q × r matches a within 0.05 or 0.05 % of a, whichever is larger; for an amount
    // of 20000 that tolerance is 10. Ties keep the first triple found.
    for (std::size_t ai = 0; ai < nums.size(); ++ai) {
        for (std::size_t qi = 0; qi < nums.size(); ++qi) {
            for (std::size_t ri = 0; ri < nums.size(); ++ri) {
                if (ai == qi || ai == ri || qi == ri)
                    continue;
                const double q = *tokens[nums[qi]].number, r = *tokens[nums[ri]].number,
                             a = *tokens[nums[ai]].number;
                if (q <= 0 || !near(q * r, a, std::max(0.05, a * 0.0005)))
                    continue;
                int score = 0;
                if (ai == nums.size() - 1)
                    score += 4; // the amount is usually the last column
                if (ai > qi && ai > ri)
                    score += 2;
                // Adds 3 when the quantity and rate positions follow the header's order.
                if ((qi < ri) != header.rateBeforeQty)
                    score += 3;
                if (std::abs(static_cast<int>(qi) - static_cast<int>(ri)) == 1 ||
                    (std::abs(static_cast<int>(qi) - static_cast<int>(ri)) == 2))
                    score += 1;
                // An HSN-like code (4–8 digit integer right after the description) is rarely the quantity.
                const QString qt = tokens[nums[qi]].text;
                // Example: "Basmati Rice 1006 10 kg 85 850" has the numbers 1006, 10, 85 and 850.
                // The triple 10 × 85 = 850 scores 4 + 2 + 3 + 1 = 10, and 85 × 10 = 850 scores
                // only 7. 1006 fits no triple, and the −3 would push it down even if it did.
                if (qi == 0 && nums.size() > 3 && qt.size() >= 4 && !qt.contains(QLatin1Char('.')))
                    score -= 3;
                if (!best || score > best->score)
                    best = Pick{nums[qi], nums[ri], nums[ai], score};
            }
        }
    }
    ExtractedInvoiceItem item;
    item.description = description;
    std::size_t qIndex = 0;
    if (best) {
        item.quantity = tokens[best->q].number;
        item.unitPrice = tokens[best->r].number;
        item.readTotal = tokens[best->a].number;
        qIndex = best->q;
    } else if (nums.size() == 3) {
        // Exactly three numbers that disagree: read as they stand, the check will say so.
        const std::size_t first = header.rateBeforeQty ? nums[1] : nums[0];
        const std::size_t second = header.rateBeforeQty ? nums[0] : nums[1];
        item.quantity = tokens[first].number;
        item.unitPrice = tokens[second].number;
        item.readTotal = tokens[nums[2]].number;
        qIndex = first;
        if (*item.quantity <= 0)
            return std::nullopt;
        item.arithmeticMismatch = true;
    } else {
        return std::nullopt;
    }
    // Unit: right after the quantity, else the first unit word after the description.
    if (qIndex + 1 < tokens.size() && tokens[qIndex + 1].unit)
        item.unit = tokens[qIndex + 1].text;
    else
        for (std::size_t i = descEnd; i < tokens.size(); ++i)
            if (tokens[i].unit) {
                item.unit = tokens[i].text;
                break;
            }
    if (item.unit.endsWith(QLatin1Char('.')))
        item.unit.chop(1);
    // The line total is the printed amount, which already matches q × r within tolerance when a
    // triple was found.
    item.total = *item.readTotal;
    return item;
}

std::optional<QString> invoiceNumberIn(const QString &text)
{
    // The value must start with a letter or digit and may then hold hyphens, underscores, slashes
    // and dots: "Invoice No: GT/24-25/118" gives "GT/24-25/118".
    static const Rx rx(
        QStringLiteral(
            R"(\b(?:invoice|inv|bill)\.?\s*(?:n[o0]|number|num|#)\.?\s*[:#.\-]?\s*([A-Za-z0-9][A-Za-z0-9\-_/.]*))"),
        Rx::CaseInsensitiveOption);
    auto it = rx.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString value = m.captured(1);
        while (value.endsWith(QLatin1Char('.')) || value.endsWith(QLatin1Char('-')))
            value.chop(1);
        // A value with no digit, such as "Bill No. Date" giving "Date", is passed over for the
        // next match in the row.
        if (digitCount(value) >= 1)
            return value;
    }
    return std::nullopt;
}

// The last amount of a row that is not a percentage or a rate ("@ 2.5%").
std::optional<double> lastAmount(const QString &text)
{
    // Example: "CGST @ 2.5% 125.00" gives 125.00, because numberRx rejects a number followed by
    // '%'.
    const std::vector<double> values = amountsIn(text);
    if (values.empty())
        return std::nullopt;
    return values.back();
}

bool isBusinessName(const QString &s)
{
    static const Rx rx(
        QStringLiteral(R"(\b(?:traders?|trading|enterprises?|agenc(?:y|ies)|stores?|mart|)"
                       R"(distributors?|wholesale|industries|mills?|suppliers?|company|co\.|)"
                       R"(corporation|pvt|private|ltd|limited|llp|sons|brothers|bros|exports?|)"
                       R"(imports?|foods?|agro|provisions|merchants?|associates|depot|centre|center)\b)"),
        Rx::CaseInsensitiveOption);
    return rx.match(s).hasMatch();
}

bool isTitleOrLabel(const QString &s)
{
    static const Rx rx(
        QStringLiteral(R"(^(?:tax\s+invoice|invoice|bill|bill\s+of\s+supply|cash\s+(?:memo|bill)|estimate|)"
                       R"(original|duplicate|triplicate|retail\s+invoice|gst\s+invoice|credit\s+bill|)"
                       R"(quotation|receipt|purchase\s+bill|sales\s+bill)\b)"),
        Rx::CaseInsensitiveOption);
    // A colon or an '@' marks a label or an e-mail address, never a business name.
    return rx.match(s).hasMatch() || s.contains(QLatin1Char(':')) || s.contains(QLatin1Char('@'));
}

QString stripMs(QString s)
{
    // Removes a leading "M/s" or "M/S." before the name.
    static const Rx ms(QStringLiteral(R"(^\s*m\s*/\s*s\.?\s*)"), Rx::CaseInsensitiveOption);
    s.remove(ms);
    return clean(s);
}

QString supplierIn(const std::vector<TextRow> &rows)
{
    static const Rx label(
        QStringLiteral(R"(^\s*(?:supplier|seller|vendor|sold\s+by|from)\b\s*(?:name)?\s*[:\-]\s*(.*)$)"),
        Rx::CaseInsensitiveOption);
    // First pass: a "Supplier:", "Seller -" or "From:" label. The name is taken after the label in
    // the same cell, else from the next cell, else from the first cell of the next row, and must
    // hold at least three letters.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < rows[i].cells.size(); ++c) {
            const auto m = label.match(rows[i].cells[c]);
            if (!m.hasMatch())
                continue;
            QString name = stripMs(m.captured(1));
            if (name.isEmpty() && c + 1 < rows[i].cells.size())
                name = stripMs(rows[i].cells[c + 1]);
            if (name.isEmpty() && i + 1 < rows.size() && !rows[i + 1].cells.isEmpty())
                name = stripMs(rows[i + 1].cells[0]);
            if (letterCount(name) >= 3)
                return name;
        }
    }
    // The business name at the top, before the buyer's block.
    static const Rx buyer(
        QStringLiteral(R"(\b(?:bill(?:ed)?\s+to|buyer|ship(?:ped)?\s+to|consignee|customer|recipient)\b)"),
        Rx::CaseInsensitiveOption);
    std::vector<QString> candidates;
    // Second pass: the top ten rows, stopping at the buyer's block. A candidate cell needs at
    // least three letters, no more than 60 characters and no more than two digits, and must not be
    // a title or label. Only a candidate holding a business word is returned; otherwise the name
    // stays empty.
    for (std::size_t i = 0; i < rows.size() && i < 10; ++i) {
        if (buyer.match(rows[i].text()).hasMatch())
            break;
        for (const QString &cell : rows[i].cells) {
            const QString s = stripMs(cell);
            if (letterCount(s) < 3 || s.size() > 60 || isTitleOrLabel(s) || digitCount(s) > 2)
                continue;
            candidates.push_back(s);
        }
    }
    for (const QString &s : candidates)
        if (isBusinessName(s))
            return s;
    return {};
}

} // namespace

std::optional<double> readNumber(const QString &raw)
{
    QString text = stripCurrency(raw).trimmed();
    // The whole text must be one number, optionally negative with grouping commas: "-1,234.5"
    // gives −1234.5, while "12 kg" or "12%" give nullopt.
    static const Rx full(QStringLiteral(R"(^-?(?:\d{1,3}(?:,\d{2,3})+|\d+)(?:\.\d+)?$)"));
    if (!full.match(text).hasMatch())
        return std::nullopt;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDate> readDate(const QString &text)
{
    static const Rx dmy(QStringLiteral(R"((?<!\d)(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{4})(?!\d))"));
    static const Rx ymd(QStringLiteral(R"((?<!\d)(\d{4})-(\d{1,2})-(\d{1,2})(?!\d))"));
    static const Rx named(QStringLiteral(R"((?<!\d)(\d{1,2})[\s\-]+([A-Za-z]{3,9})[\s\-,]+(\d{4})(?!\d))"));
    std::optional<QDate> best;
    qsizetype at = -1;
    // Each pattern contributes only its first match. Among valid dates, the one starting earliest
    // in the text wins, so an impossible date such as 31/02/2024 is skipped and the next pattern's
    // date is used.
    auto consider = [&](const QDate &d, qsizetype pos) {
        if (d.isValid() && (at < 0 || pos < at)) {
            best = d;
            at = pos;
        }
    };
    if (const auto m = ymd.match(text); m.hasMatch())
        consider(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                 m.capturedStart());
    // Day first: "03/04/2024" is 3 April 2024.
    if (const auto m = dmy.match(text); m.hasMatch())
        consider(QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()),
                 m.capturedStart());
    if (const auto m = named.match(text); m.hasMatch()) {
        static const QStringList months = {
            QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
            QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
            QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
        // Matches on the first three letters only, so "September" and "Sept" both give month 9.
        const int month = static_cast<int>(months.indexOf(m.captured(2).left(3).toLower())) + 1;
        if (month > 0)
            consider(QDate(m.captured(3).toInt(), month, m.captured(1).toInt()), m.capturedStart());
    }
    return best;
}

std::optional<QString> readGstin(const QString &text)
{
    static const Rx rx(QStringLiteral(R"(\b(\d{2}[A-Z]{5}\d{4}[A-Z][A-Z0-9]Z[A-Z0-9])\b)"));
    // The text is upper-cased first, so a lower-case GSTIN still matches, and the result comes
    // back upper-case.
    const auto m = rx.match(text.toUpper());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

ExtractedInvoiceData parseRows(const std::vector<TextRow> &rows)
{
    ExtractedInvoiceData data;
    data.method = QStringLiteral("text");

    // Invoice number, GSTIN and dates.
    static const Rx dueLabel(QStringLiteral(R"(\bdue\b)"), Rx::CaseInsensitiveOption);
    static const Rx dateLabel(
        QStringLiteral(R"(\b(?:invoice|inv|bill)?\.?\s*(?:date|dated|dt)\b\.?\s*[:\-]?)"),
        Rx::CaseInsensitiveOption);
    std::optional<QDate> labelledDate, anyDate;
    for (const TextRow &row : rows) {
        const QString text = row.text();
        // The first invoice number and the first GSTIN found in reading order are kept.
        if (data.invoiceNumber.isEmpty())
            if (const auto n = invoiceNumberIn(text))
                data.invoiceNumber = *n;
        if (data.supplierGstin.isEmpty())
            if (const auto g = readGstin(text))
                data.supplierGstin = *g;
        const auto due = dueLabel.match(text);
        // Rows mentioning "due" feed only the due date and a labelled date before it. They are
        // skipped for the unlabelled fallback, so the due date is never taken as the invoice date.
        // Example: "Date: 05/06/2024 Due: 05/07/2024" gives invoice date 5 June and due date 5
        // July.
        if (due.hasMatch()) {
            if (!data.dueDate)
                data.dueDate = readDate(text.mid(due.capturedStart()));
            // A date before "due" on the same row may still be the invoice date.
            const QString before = text.left(due.capturedStart());
            const auto l = dateLabel.match(before);
            if (!labelledDate && l.hasMatch())
                labelledDate = readDate(before.mid(l.capturedEnd()));
            continue;
        }
        if (!labelledDate) {
            const auto l = dateLabel.match(text);
            if (l.hasMatch())
                labelledDate = readDate(text.mid(l.capturedEnd()));
        }
        if (!anyDate)
            anyDate = readDate(text);
    }
    // A date next to a "Date" label wins over the first date seen anywhere.
    data.invoiceDate = labelledDate ? labelledDate : anyDate;

    data.supplierName = supplierIn(rows);

    // Lines.
    const Header header = findHeader(rows);
    const int firstRow = header.found ? header.row + 1 : 0;
    for (int i = firstRow; i < static_cast<int>(rows.size()); ++i) {
        // findHeader is given a one-row list to test whether this row is itself a header.
        if (header.found && findHeader({rows[i]}).found)
            continue; // a header repeated on the next page
        if (auto item = parseItemRow(rows[i], header))
            data.items.push_back(*item);
    }

    // Totals.
    static const Rx gstPart(QStringLiteral(R"(^\s*(?:c\s*gst|s\s*gst|i\s*gst|ut\s*gst)\b)"),
                            Rx::CaseInsensitiveOption);
    static const Rx discount(QStringLiteral(R"(^\s*(?:discount|less\s*:?\s*discount|trade\s+discount)\b)"),
                             Rx::CaseInsensitiveOption);
    static const Rx plainTotal(QStringLiteral(R"(^\s*total\b)"), Rx::CaseInsensitiveOption);
    std::optional<double> grandTotal, subtotal, plain, taxSum, taxTotalRead, discountRead;
    static const Rx subAnchored(
        QStringLiteral(R"(^\s*(?:sub[\s\-]*total|taxable\s+(?:value|amount)|total\s+taxable)\b)"),
        Rx::CaseInsensitiveOption);
    static const Rx grandAnchored(
        QStringLiteral(R"(^\s*(?:grand\s+total|net\s+amount|total\s+amount|invoice\s+(?:total|value|amount)|)"
                       R"(amount\s+payable|net\s+payable|total\s+payable|bill\s+amount|net\s+total)\b)"),
        Rx::CaseInsensitiveOption);
    static const Rx taxAnchored(QStringLiteral(R"(^\s*(?:total\s+(?:tax|gst)|gst\s+amount|tax\s+amount)\b)"),
                                Rx::CaseInsensitiveOption);
    // Scans from the row after the header, so the quantity/rate header and the header fields above
    // it are not read as totals. A later row of the same kind overwrites an earlier one, except
    // GST parts, which add up.
    for (int i = header.found ? header.row + 1 : 0; i < static_cast<int>(rows.size()); ++i) {
        const QStringList &cells = rows[i].cells;
        // The label may stand after other text on the same line (words in figures, bank details).
        for (int c = 0; c < cells.size(); ++c) {
            // Each suffix of the row's cells is tried, so a label in the third cell still matches
            // the anchored patterns. The first label kind that matches, in the order below, wins,
            // and the row stops there.
            const QString text = cells.mid(c).join(QStringLiteral("  "));
            bool used = true;
            // Grand labels are tested before the plain "Total", so "Total Amount 1180" is the
            // grand total; "Total Taxable 1000" falls through to the subtotal.
            if (grandAnchored.match(text).hasMatch()) {
                if (const auto v = lastAmount(text))
                    grandTotal = v;
            } else if (subAnchored.match(text).hasMatch()) {
                if (const auto v = lastAmount(text))
                    subtotal = v;
            } else if (gstPart.match(text).hasMatch()) {
                if (const auto v = lastAmount(text))
                    taxSum = taxSum.value_or(0.0) + *v;
            } else if (taxAnchored.match(text).hasMatch()) {
                if (const auto v = lastAmount(text))
                    taxTotalRead = v;
            } else if (discount.match(text).hasMatch()) {
                if (const auto v = lastAmount(text))
                    discountRead = v;
            } else if (plainTotal.match(text).hasMatch()) {
                if (const auto v = lastAmount(text))
                    plain = v;
            } else {
                used = false;
            }
            if (used)
                break;
        }
    }
    // Summed CGST/SGST/IGST/UTGST parts win over a "Total Tax" line: CGST 45 + SGST 45 gives 90.
    data.tax = taxSum ? *taxSum : taxTotalRead.value_or(0.0);
    data.discount = discountRead.value_or(0.0);
    double lineSum = 0;
    for (const ExtractedInvoiceItem &item : data.items)
        lineSum += item.total;
    data.subtotal = subtotal ? *subtotal : lineSum;
    // The grand total wins over a plain "Total". Without either, the total is derived and
    // totalRead stays false.
    if (grandTotal) {
        data.totalAmount = *grandTotal;
        data.totalRead = true;
    } else if (plain) {
        data.totalAmount = *plain;
        data.totalRead = true;
    } else {
        data.totalAmount = data.subtotal + data.tax - data.discount;
    }
    return data;
}

void scoreConfidence(ExtractedInvoiceData &data, double ocrConfidence)
{
    // Five signals, each worth 0.2: supplier, number, date, a read total and at least one line.
    int found = 0;
    found += data.supplierName.isEmpty() ? 0 : 1;
    found += data.invoiceNumber.isEmpty() ? 0 : 1;
    found += data.invoiceDate ? 1 : 0;
    found += data.totalRead ? 1 : 0;
    found += data.items.empty() ? 0 : 1;
    double score = found / 5.0;
    if (!data.items.empty()) {
        int complete = 0;
        for (const ExtractedInvoiceItem &item : data.items)
            if (item.quantity && item.unitPrice && item.readTotal &&
                near(invoice_reading::expectedLineTotal(item), *item.readTotal))
                ++complete;
        // Example: with all five found and 4 of 5 lines complete, the score is 1 × (0.7 + 0.3 ×
        // 0.8) = 0.94.
        score *= 0.7 + 0.3 * complete / static_cast<double>(data.items.size());
        double lineSum = 0;
        for (const ExtractedInvoiceItem &item : data.items)
            lineSum += item.total;
        // A read total more than 1.0 away from the lines plus tax minus discount costs 15 %.
        if (data.totalRead && !near(lineSum + data.tax - data.discount, data.totalAmount, 1.0))
            score *= 0.85;
    }
    // A negative value means no OCR was involved and leaves the score as it is; OCR at 0.9 turns
    // 0.94 into 0.846.
    if (ocrConfidence >= 0)
        score *= std::clamp(ocrConfidence, 0.0, 1.0);
    data.confidence = std::clamp(score, 0.0, 1.0);
}

} // namespace invoice_parser
