/*
 * Renders a sale or purchase bill as an A4 PDF held in memory. generateBillPdf sets up a
 * QPdfWriter at 72 units per inch and passes one Flow to the section functions in a fixed order,
 * with separators between them. Flow holds the single running y position that every section
 * shares. Each section measures its block, calls need so the block starts on a new framed page if
 * it would cross the bottom margin, draws from f.y(), and then advances by the measured height.
 */
#include "print/pdf_service.h"

#include "components/app_theme.h"
#include "core/debug_log.h"
#include "format/money.h"
#include "format/number_text.h"
#include "models/model_parsing.h"
#include "services/print/amount_words_service.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Gap in points between the page edge and the drawn frame on all four sides. The writer itself has
// zero margins, so this is the only margin.
constexpr double kMargin = 32;
// kAccent draws frames, separators and the item table heading. kTint fills the header band and
// draws the payment table's lines. kDark is the body text colour.
const QColor kAccent(47, 107, 79);
const QColor kTint(231, 240, 234);
const QColor kDark(32, 37, 34);

QString rs(double value)
{
    return QStringLiteral("Rs ") + formatFixed(value, 2);
}

// Payment history amounts use the rupee sign (U+20B9) and formatIndianGrouped, unlike rs, which is
// used everywhere else on the bill.
QString paymentMoney(double value)
{
    return QStringLiteral("\u20B9") + formatIndianGrouped(value, 2);
}

QFont documentFont(double points, bool bold)
{
    QFont font;
    // Every style asks for the same family list so Qt can fall back to a later family for
    // characters the first one lacks. Only size and weight differ between styles.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Devanagari"),
                      QStringLiteral("Noto Sans Tamil")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Draws the bill top to bottom in points, starting a new framed page when a block does not fit.
class Flow
{
public:
    // Width and bottom come from the writer's page size in device units, which are points because
    // resolution 72 is set before the Flow is built. On A4, about 595 by 842 points, that gives
    // m_width of about 531 and m_bottom of about 810.
    Flow(QPdfWriter &writer, QPainter &painter)
        : m_writer(writer)
        , m_p(painter)
        , m_width(writer.width() - 2 * kMargin)
        , m_bottom(writer.height() - kMargin)
    {
        frame();
    }

    double width() const { return m_width; }
    double y() const { return m_y; }
    void advance(double by) { m_y += by; }
    // Makes room for `height` points, on a new page when this one has too little left.
    void need(double height)
    {
        // A block that fits stays on this page. A block that does not fit moves to a new page,
        // unless y is already at the top; in that case a block taller than a page is drawn in
        // place instead of opening page after page.
        if (m_y + height <= m_bottom || m_y <= kMargin + 1)
            return;
        m_writer.newPage();
        m_y = kMargin;
        frame();
    }
    QPainter &painter() { return m_p; }

    // Text wrapped to `width`; returns its height.
    double textHeight(const QString &text, const QFont &font, double width) const
    {
        // The box is 1e6 points high so the measured height is limited only by wrapping at width.
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    }
    void text(const QRectF &box, const QString &text, const QFont &font, const QColor &color, int flags)
    {
        m_p.setFont(font);
        m_p.setPen(color);
        // Word wrap is always added to the caller's flags, so drawing wraps the same way
        // textHeight measured.
        m_p.drawText(box, flags | Qt::TextWordWrap, text);
    }
    void separator()
    {
        // The 1-point rule takes part in paging and advances y, so the next section starts just
        // below it.
        need(1);
        m_p.fillRect(QRectF(kMargin, m_y, m_width, 1), kAccent);
        m_y += 1;
    }

private:
    void frame()
    {
        m_p.setPen(QPen(kAccent, 1));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(QRectF(kMargin, kMargin, m_width, m_bottom - kMargin));
    }

    QPdfWriter &m_writer;
    QPainter &m_p;
    double m_width;
    double m_bottom;
    // Top of the next block, in points from the page top. It starts at kMargin and is reset to
    // kMargin on each new page.
    double m_y = kMargin;
};

void header(Flow &f, const PrintBillModel &bill)
{
    // 92 points in total: a 60-point logo row with 16 points above and below it.
    const double height = 60 + 32;
    f.need(height);
    QPainter &p = f.painter();
    p.fillRect(QRectF(kMargin, f.y(), f.width(), height), kTint);
    // When the logo file cannot be read the image is null and the band is drawn without it.
    const QImage logo(AppTheme::assetFile(QStringLiteral("assets/logo.png")));
    const QRectF box(kMargin + 16, f.y() + 16, 60, 60);
    if (!logo.isNull()) {
        // Fits the logo into the 60x60 box keeping its aspect ratio, then centres it. For example,
        // a 120x60 image becomes 60x30, placed 15 points below the top of the box.
        const QSizeF size = QSizeF(logo.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), logo);
    }
    // The width subtracts 32 points of padding, the 60-point logo, the 20-point gap and 80 more;
    // on a 531-point width that leaves 339.
    const QRectF name(box.right() + 20, f.y() + 16, f.width() - 32 - 60 - 20 - 80, 60);
    f.text(name, bill.businessName, documentFont(24, true), kAccent, Qt::AlignCenter);
    f.advance(height);
}

void documentLine(Flow &f, const PrintBillModel &bill)
{
    const QFont font = documentFont(14, true);
    const double height = QFontMetricsF(font).height() + 24;
    f.need(height);
    const QRectF box(kMargin + 16, f.y() + 12, f.width() - 32, height - 24);
    // Title and date are drawn in the same box, aligned to opposite sides.
    f.text(box,
           (bill.isSale() ? QStringLiteral("Sales Invoice") : QStringLiteral("Purchase Bill")) +
               QStringLiteral(" No. ") + bill.invoiceNumber,
           font, kDark, Qt::AlignLeft | Qt::AlignVCenter);
    f.text(box, QStringLiteral("Date: ") + bill.date.toString(QStringLiteral("dd/MM/yyyy")), font, kDark,
           Qt::AlignRight | Qt::AlignVCenter);
    f.advance(height);
}

void partyBlock(Flow &f, const PrintBillModel &bill)
{
    const double inner = f.width() - 32;
    const QFont title = documentFont(16, true);
    const QFont plain = documentFont(12, false);
    const QString to = QStringLiteral("To: M/s. ") + bill.party;
    // The height is summed from the same measurements the drawing uses, so need moves the whole
    // block rather than splitting it. An empty address or phone adds nothing.
    double height = 16 + f.textHeight(to, title, inner) + 16;
    if (!bill.partyAddress.isEmpty())
        height += 4 + f.textHeight(bill.partyAddress, plain, inner);
    if (!bill.partyPhone.isEmpty())
        height += 4 + f.textHeight(QStringLiteral("Phone: ") + bill.partyPhone, plain, inner);
    f.need(height);
    double y = f.y() + 16;
    // Moves only the local y. f's own y advances once at the end, by the precomputed height.
    const auto line = [&](const QString &text, const QFont &font) {
        const double h = f.textHeight(text, font, inner);
        f.text(QRectF(kMargin + 16, y, inner, h), text, font, kDark, Qt::AlignLeft | Qt::AlignTop);
        y += h;
    };
    line(to, title);
    if (!bill.partyAddress.isEmpty()) {
        y += 4;
        line(bill.partyAddress, plain);
    }
    if (!bill.partyPhone.isEmpty()) {
        y += 4;
        line(QStringLiteral("Phone: ") + bill.partyPhone, plain);
    }
    f.advance(height);
}

// A table row by row: each row as tall as its tallest wrapped cell, and at least `minHeight`.
struct Column
{
    QString heading;
    double weight;
    Qt::Alignment align;
};

void table(Flow &f, const std::vector<Column> &columns, const std::vector<QStringList> &rows,
           const QFont &font, const QFont &headingFont, double minHeight, bool accentHeading,
           const QColor &lines, double inset)
{
    // Column widths are shares of the inner width by weight. The item table's weights sum to 11.5,
    // so on 531 points Particulars (4) gets about 184.7 and S.No (1) about 46.2.
    double total = 0;
    for (const Column &c : columns)
        total += c.weight;
    std::vector<double> widths;
    const double width = f.width() - 2 * inset;
    for (const Column &c : columns)
        widths.push_back(width * c.weight / total);
    QPainter &p = f.painter();
    // A row's height is its tallest wrapped cell plus 5 points of padding on each side, never
    // below minHeight. The whole row then moves to a new page if needed.
    const auto drawRow = [&](const QStringList &cells, const QFont &rowFont, bool heading) {
        double height = minHeight;
        for (std::size_t i = 0; i < columns.size(); ++i)
            height = std::max(height, f.textHeight(cells.value(int(i)), rowFont, widths[i] - 10) + 10);
        f.need(height);
        const double top = f.y();
        // Only the heading row, and only when accentHeading is set, gets the accent fill and white
        // text.
        if (heading && accentHeading)
            p.fillRect(QRectF(kMargin + inset, top, width, height), kAccent);
        double x = kMargin + inset;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QColor ink = heading && accentHeading ? Qt::white : kDark;
            f.text(QRectF(x + 5, top + 5, widths[i] - 10, height - 10), cells.value(int(i)), rowFont, ink,
                   int(columns[i].align | Qt::AlignVCenter));
            // Dividers go between columns only, and each row ends with a full-width line; there is
            // no outer side line and no line above the first row.
            if (i > 0) {
                p.setPen(QPen(lines, 1));
                p.drawLine(QPointF(x, top), QPointF(x, top + height));
            }
            x += widths[i];
        }
        p.setPen(QPen(lines, 1));
        p.drawLine(QPointF(kMargin + inset, top + height), QPointF(kMargin + inset + width, top + height));
        f.advance(height);
    };
    // The heading row is drawn once, at the start, so rows pushed onto a later page carry no
    // heading.
    QStringList headings;
    for (const Column &c : columns)
        headings << c.heading;
    drawRow(headings, headingFont, true);
    for (const QStringList &row : rows)
        drawRow(row, font, false);
}

void linesTable(Flow &f, const PrintBillModel &bill)
{
    std::vector<QStringList> rows;
    for (const PrintBillItem &item : bill.items) {
        QString quantity = PdfService::_formatQuantity(item.quantity);
        // When packs is positive the pack breakdown follows the total, for example 24 (2 × 12).
        if (item.packs > 0)
            quantity +=
                QStringLiteral(" (%1 \u00D7 %2)")
                    .arg(PdfService::_formatQuantity(item.packs), PdfService::_formatQuantity(item.perPack));
        rows.push_back(
            {QString::number(item.serialNumber), item.particulars, rs(item.rate), quantity, rs(item.amount)});
    }
    table(f,
          {{QStringLiteral("S.No"), 1, Qt::AlignHCenter},
           {QStringLiteral("Particulars"), 4, Qt::AlignLeft},
           {QStringLiteral("Rate"), 2, Qt::AlignRight},
           {QStringLiteral("Qty"), 2, Qt::AlignRight},
           {QStringLiteral("Amount"), 2.5, Qt::AlignRight}},
          rows, documentFont(10, false), documentFont(10, true), 30, true, kAccent, 0);
}

void totals(Flow &f, const PrintBillModel &bill)
{
    QList<std::pair<QString, QFont>> lines;
    const QFont plain = documentFont(12, false);
    // Subtotal and adjustment lines appear only when a discount, tax or additional cost is
    // positive. A plain bill shows TOTAL alone.
    const bool adjusted = bill.discount > 0 || bill.tax > 0 || bill.additionalCost > 0;
    if (adjusted) {
        lines.append({QStringLiteral("Subtotal: ") + rs(bill.subtotal), plain});
        if (bill.discount > 0)
            lines.append({QStringLiteral("Discount: ") + rs(bill.discount), plain});
        if (bill.tax > 0)
            lines.append({QStringLiteral("Tax: ") + rs(bill.tax), plain});
        if (bill.additionalCost > 0)
            lines.append({QStringLiteral("Additional: ") + rs(bill.additionalCost), plain});
    }
    const QFont total = documentFont(18, true);
    // The height is 32 points of padding plus the total line and one line per entry, plus 8 after
    // the adjustments and 8 plus two lines when something is paid or pending. For example,
    // subtotal and discount with a payment gives 48 + total line + 4 plain lines.
    double height = 16 + 16 + QFontMetricsF(total).height();
    for (const auto &[text, font] : lines)
        height += QFontMetricsF(font).height();
    if (adjusted)
        height += 8;
    const bool settled = bill.paidAmount > 0 || bill.balanceAmount > 0;
    if (settled)
        height += 8 + 2 * QFontMetricsF(plain).height();
    f.need(height);
    // The top rule is drawn without advancing y, so it sits inside the block's 16-point top
    // padding.
    f.painter().fillRect(QRectF(kMargin, f.y(), f.width(), 1), kAccent);
    double y = f.y() + 16;
    const double inner = f.width() - 32;
    const auto line = [&](const QString &text, const QFont &font) {
        const double h = QFontMetricsF(font).height();
        f.text(QRectF(kMargin + 16, y, inner, h), text, font, kDark, Qt::AlignRight | Qt::AlignVCenter);
        y += h;
    };
    for (const auto &[text, font] : lines)
        line(text, font);
    if (adjusted)
        y += 8;
    // TOTAL shows bill.totalAmount as given; it is not recomputed from the lines above it.
    line(QStringLiteral("TOTAL: ") + rs(bill.totalAmount), total);
    if (settled) {
        y += 8;
        line(QStringLiteral("Paid: ") + rs(bill.paidAmount), plain);
        line(QStringLiteral("Pending: ") + rs(bill.balanceAmount), plain);
    }
    f.advance(height);
}

void paymentHistory(Flow &f, const PrintBillModel &bill)
{
    // Newest first; an unreadable date counts as now.
    std::vector<Row> payments(bill.payments.begin(), bill.payments.end());
    // The sort works on a copy, so bill.payments is left untouched. When dates are equal, the
    // larger id comes first.
    std::stable_sort(payments.begin(), payments.end(), [](const Row &a, const Row &b) {
        const QDateTime da = asDate(a.value(u"payment_date"));
        const QDateTime db = asDate(b.value(u"payment_date"));
        if (da != db)
            return da > db;
        return asInt(a.value(u"id")) > asInt(b.value(u"id"));
    });
    const QFont title = documentFont(14, true);
    // Reserves room for the title together with about 40 points of table, so the title is not left
    // alone at the foot of a page.
    f.need(16 + QFontMetricsF(title).height() + 8 + 40);
    f.advance(16);
    f.text(QRectF(kMargin + 16, f.y(), f.width() - 32, QFontMetricsF(title).height()),
           QStringLiteral("Payment History"), title, kDark, Qt::AlignLeft | Qt::AlignVCenter);
    f.advance(QFontMetricsF(title).height() + 8);
    std::vector<QStringList> rows;
    double paid = 0;
    for (const Row &payment : payments) {
        const double amount = asDouble(payment.value(u"amount"));
        // The amounts are summed with their signs, so a reversal subtracts: payments of 500 and
        // -100 give NET PAID 400.
        paid += amount;
        const QString method = asString(payment.value(u"payment_method"));
        rows.push_back(
            {asDate(payment.value(u"payment_date")).toString(QStringLiteral("dd/MM/yyyy")),
             amount < 0 ? QStringLiteral("Reversal") : QStringLiteral("Payment"),
             (amount < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + paymentMoney(std::abs(amount)),
             method.isEmpty() ? QStringLiteral("-") : method});
    }
    // Inset 16 points from the frame, with rows at least 20 points tall, a plain heading and
    // tint-coloured lines.
    table(f,
          {{QStringLiteral("Date"), 2, Qt::AlignLeft},
           {QStringLiteral("Type"), 2, Qt::AlignLeft},
           {QStringLiteral("Amount"), 3, Qt::AlignRight},
           {QStringLiteral("Method"), 2, Qt::AlignLeft}},
          rows, documentFont(10, false), documentFont(10, true), 20, false, kTint, 16);
    const QFont bold = documentFont(12, true);
    const double h = QFontMetricsF(bold).height();
    f.need(8 + 2 * h + 4 + 16);
    f.advance(8);
    const auto pair = [&](const QString &label, const QString &value, const QColor &ink) {
        const double right = kMargin + f.width() - 16;
        // The label sits in a 150-point box ending 120 points from the right padding, and the
        // value fills those last 120 points.
        f.text(QRectF(right - 270, f.y(), 150, h), label, bold, ink, Qt::AlignRight | Qt::AlignVCenter);
        f.text(QRectF(right - 120, f.y(), 120, h), value, bold, ink, Qt::AlignRight | Qt::AlignVCenter);
        f.advance(h);
    };
    pair(QStringLiteral("NET PAID:"), paymentMoney(paid), kDark);
    f.advance(4);
    // Pending here is totalAmount minus the summed payments, not bill.balanceAmount. With a total
    // of 1000 and a net paid of 400 it shows 600.
    pair(QStringLiteral("PENDING:"), paymentMoney(bill.totalAmount - paid), kDark);
    f.advance(16);
}

void amountInWords(Flow &f, const QString &words)
{
    const QFont font = documentFont(14, true);
    const double h = f.textHeight(words, font, f.width() - 32);
    // The words are wrapped to the inner width and get 16 points of padding above and below.
    f.need(h + 32);
    f.text(QRectF(kMargin + 16, f.y() + 16, f.width() - 32, h), words, font, kDark,
           Qt::AlignLeft | Qt::AlignTop);
    f.advance(h + 32);
}

void signature(Flow &f, const PrintBillModel &bill)
{
    const QFont bold = documentFont(11, true);
    const QFont plain = documentFont(11, false);
    const double h = QFontMetricsF(bold).height();
    // Leaves 50 points between the "For" line and the signature label; the block is 220 points
    // wide against the right padding.
    const double height = 16 + h + 50 + h + 16;
    f.need(height);
    const QRectF block(kMargin + f.width() - 16 - 220, f.y() + 16, 220, height - 32);
    f.text(QRectF(block.left(), block.top(), block.width(), h), QStringLiteral("For ") + bill.businessName,
           bold, kDark, Qt::AlignHCenter | Qt::AlignVCenter);
    f.text(QRectF(block.left(), block.top() + h + 50, block.width(), h),
           QStringLiteral("Authorized Signature"), plain, kDark, Qt::AlignHCenter | Qt::AlignVCenter);
    f.advance(height);
}

} // namespace

QString PdfService::_formatQuantity(double quantity)
{
    // Whole numbers print without decimals, so 12.0 becomes "12". The 1e15 bound keeps the cast
    // within qint64, and fractions, NaN and infinities go to plainNumberText.
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return plainNumberText(quantity);
}

QString PdfService::fileNameFor(const PrintBillModel &bill)
{
    // Type "sale" with invoice "INV/7" gives "sale_INV_7.pdf" after the replacement below.
    QString name = bill.type + QLatin1Char('_') + bill.invoiceNumber + QStringLiteral(".pdf");
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Leading dots are removed, so ".x_1.pdf" becomes "x_1.pdf".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

QByteArray PdfService::generateBillPdf(const PrintBillModel &bill)
{
    try {
        // Words first: an amount that has none fails before any page is drawn.
        const QString words = AmountWordsService::toWords(bill.totalAmount);
        // The PDF is written into a QBuffer over bytes, so it stays in memory.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageOrientation(QPageLayout::Portrait);
            // Zero writer margins give Flow the whole page; kMargin provides the drawn margin.
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            writer.setResolution(72); // one unit of the painter is one point
            writer.setTitle(
                (bill.isSale() ? QStringLiteral("Sales Invoice ") : QStringLiteral("Purchase Bill ")) +
                bill.invoiceNumber);
            writer.setCreator(QStringLiteral("Korvane Trade Desk"));
            QPainter painter(&writer);
            if (!painter.isActive())
                throw std::runtime_error("the PDF document could not be started");
            painter.setRenderHint(QPainter::Antialiasing);
            Flow flow(writer, painter);
            // Each section draws at the y left by the one before. Totals draws its own top rule,
            // so no separator comes between the item table and totals.
            header(flow, bill);
            flow.separator();
            documentLine(flow, bill);
            flow.separator();
            partyBlock(flow, bill);
            flow.separator();
            linesTable(flow, bill);
            totals(flow, bill);
            flow.separator();
            // The payment history and its separator appear only when the bill has payments.
            if (!bill.payments.empty()) {
                paymentHistory(flow, bill);
                flow.separator();
            }
            amountInWords(flow, words);
            flow.separator();
            signature(flow, bill);
            painter.end();
        }
        // An empty buffer after painting counts as a failure and is not returned.
        if (bytes.isEmpty())
            throw std::runtime_error("the PDF document is empty");
        return bytes;
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("PDF Generation Error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}
