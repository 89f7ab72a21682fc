/*
 * Builds three sample invoices with fixed lines and rounded totals and renders them as A4 pages:
 * as a vector PDF, as a PDF made of page images, or as a PNG. Each builder fills an Invoice, works
 * out line amounts and totals to two decimals, and sets the layout. drawPage picks that layout's
 * drawing function, which draws through Page in millimetres, so the same code serves the PDF
 * writer at 300 dpi and an image at any dpi. amountText formats a value the way its layout prints
 * amounts, so tests can look for the exact printed string.
 */
#include "support/invoice_fixtures.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <functional>

namespace invoice_fixtures {

namespace {

// Rounds to cents by scaling by 100, so halfway cases go away from zero, as std::round does,
// subject to how the product is stored in binary.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// The amount is quantity × rate rounded to cents; for example, 25 Kg at 142.5 gives 3562.5.
Line line(const QString &description, const QString &hsn, double quantity, const QString &unit, double rate)
{
    return {description, hsn, quantity, unit, rate, round2(quantity * rate)};
}

// The subtotal sums the already rounded line amounts, tax is taken on the rounded subtotal, and
// the total adds the two. For the simple bill that is 8600 + 1860 + 2700 = 13160, tax at 0.0 is 0,
// and the total is 13160.
void sumUp(Invoice &invoice, double taxRate)
{
    double subtotal = 0;
    for (const Line &l : invoice.lines)
        subtotal += l.amount;
    invoice.subtotal = round2(subtotal);
    invoice.tax = round2(invoice.subtotal * taxRate);
    invoice.total = round2(invoice.subtotal + invoice.tax);
}

// Groups the integer part first by three digits, then by twos. For 1234567.891, fixed is
// "1234567.89", out starts as "567", becomes "34,567", and "12" is left, giving "12,34,567.89". Up
// to three whole digits are returned with no comma.
QString indian(double value)
{
    const QString fixed = QString::number(value, 'f', 2);
    QString whole = fixed.left(fixed.indexOf(QLatin1Char('.')));
    const QString decimals = fixed.mid(fixed.indexOf(QLatin1Char('.')));
    if (whole.size() <= 3)
        return whole + decimals;
    QString out = whole.right(3);
    whole.chop(3);
    while (whole.size() > 2) {
        out = whole.right(2) + QLatin1Char(',') + out;
        whole.chop(2);
    }
    return whole + QLatin1Char(',') + out + decimals;
}

// Uses US English whatever the system locale, so 13160 comes out as "13,160.00".
QString western(double value)
{
    QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(value, 'f', 2);
}

// Whole quantities print with no decimals, such as "10"; others print with one decimal.
QString qtyText(double q)
{
    return q == std::floor(q) ? QString::number(static_cast<long long>(q)) : QString::number(q, 'f', 1);
}

// Draws in millimetres on any device: `mm` converts to device units.
class Page
{
public:
    // m_k is device units per millimetre; every coordinate passed to the methods below is
    // multiplied by it.
    Page(QPainter &p, double pxPerMm)
        : m_p(p)
        , m_k(pxPerMm)
    {}
    void font(double points, bool bold = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        // Converts points to millimetres at 0.3528 mm per point, then to device pixels. For
        // example, 9 pt at 300 dpi is 9 × 0.3528 × 11.81 ≈ 37.5, which gives 38 px. The floor of 1
        // keeps very small scales valid.
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 0.3528 * m_k))));
        f.setBold(bold);
        m_p.setFont(f);
    }
    // Text with its baseline at y; align left, right (x is the right edge) or centre.
    void text(double x, double y, const QString &s, Qt::Alignment align = Qt::AlignLeft)
    {
        // A box 2000 device units tall whose bottom sits at y. With right alignment its right edge
        // is at x, with centre alignment x is its middle, and with left alignment it starts at x
        // and is 4000 wide.
        const QRectF box(x * m_k - (align & Qt::AlignRight     ? 2000
                                    : align & Qt::AlignHCenter ? 1000
                                                               : 0),
                         y * m_k - 2000, align & Qt::AlignLeft ? 4000 : 2000, 2000);
        // AlignBottom keeps the bottom of the text on y whatever the font size.
        m_p.drawText(box, static_cast<int>(align | Qt::AlignBottom), s);
    }
    void hline(double x1, double x2, double y)
    {
        m_p.drawLine(QPointF(x1 * m_k, y * m_k), QPointF(x2 * m_k, y * m_k));
    }
    void vline(double x, double y1, double y2)
    {
        m_p.drawLine(QPointF(x * m_k, y1 * m_k), QPointF(x * m_k, y2 * m_k));
    }

private:
    QPainter &m_p;
    double m_k;
};

// value receives the line and its zero-based index; the serial-number columns add 1 to the index.
struct Column
{
    QString title;
    double x; // left edge of the cell
    double right;
    // Number columns are right-aligned 2 mm inside right; the others are left-aligned 2 mm inside
    // x.
    bool number;
    std::function<QString(const Line &, int)> value;
};

// Draws a header row and then lines [from, to), each row 8 mm tall, with text 5.6 mm below the
// row's top. The table is therefore 8 × (rows + 1) mm tall, which callers use to place text under
// it.
void drawTable(Page &pg, const Invoice &inv, const QList<Column> &cols, int from, int to, double top)
{
    const double rowH = 8;
    // The frame spans from the first column's left edge to the last column's right edge, so cols
    // must be non-empty and ordered left to right.
    const double left = cols.front().x, right = cols.back().right;
    pg.font(9, true);
    pg.hline(left, right, top);
    for (const Column &c : cols)
        pg.text(c.number ? c.right - 2 : c.x + 2, top + 5.6, c.title,
                c.number ? Qt::AlignRight : Qt::AlignLeft);
    pg.hline(left, right, top + rowH);
    pg.font(9);
    double y = top + rowH;
    for (int i = from; i < to; ++i) {
        for (const Column &c : cols)
            pg.text(c.number ? c.right - 2 : c.x + 2, y + 5.6, c.value(inv.lines[i], i),
                    c.number ? Qt::AlignRight : Qt::AlignLeft);
        y += rowH;
    }
    pg.hline(left, right, y);
    // Draws a vertical rule at each column's left edge, plus one at the outer right edge.
    for (const Column &c : cols)
        pg.vline(c.x, top, y);
    pg.vline(right, top, y);
}

void drawGst(Page &pg, const Invoice &inv)
{
    pg.font(14, true);
    pg.text(105, 16, QStringLiteral("TAX INVOICE"), Qt::AlignHCenter);
    pg.font(15, true);
    pg.text(15, 28, inv.supplier);
    pg.font(9);
    pg.text(15, 34, QStringLiteral("No. 12, Anna Salai, Chennai 600002"));
    pg.text(15, 39, QStringLiteral("GSTIN: ") + inv.gstin);
    pg.text(125, 28, QStringLiteral("Invoice No: ") + inv.number);
    pg.text(125, 34, QStringLiteral("Invoice Date: ") + inv.date.toString(QStringLiteral("dd/MM/yyyy")));
    pg.text(125, 39, QStringLiteral("Place of Supply: Tamil Nadu"));
    pg.font(9, true);
    pg.text(15, 50, QStringLiteral("Bill To:"));
    pg.font(9);
    pg.text(15, 55, QStringLiteral("Korvane Trade Desk"));
    pg.text(15, 60, QStringLiteral("Gandhipuram, Coimbatore"));
    const QList<Column> cols = {
        {QStringLiteral("S.No"), 15, 27, false, [](const Line &, int i) { return QString::number(i + 1); }},
        {QStringLiteral("Description"), 27, 95, false, [](const Line &l, int) { return l.description; }},
        {QStringLiteral("HSN"), 95, 113, false, [](const Line &l, int) { return l.hsn; }},
        {QStringLiteral("Qty"), 113, 130, true, [](const Line &l, int) { return qtyText(l.quantity); }},
        {QStringLiteral("Unit"), 130, 145, false, [](const Line &l, int) { return l.unit; }},
        {QStringLiteral("Rate"), 145, 170, true, [](const Line &l, int) { return indian(l.rate); }},
        {QStringLiteral("Amount"), 170, 198, true, [](const Line &l, int) { return indian(l.amount); }},
    };
    drawTable(pg, inv, cols, 0, static_cast<int>(inv.lines.size()), 68);
    // For the five fixture lines this is 68 + 8 × 6 + 8 = 124 mm, leaving an 8 mm gap below the
    // table.
    double y = 68 + 8 * (inv.lines.size() + 1) + 8;
    // Splits the tax in two: the second share is the tax minus the rounded first share, so the two
    // printed shares add up to the tax even when it has an odd cent.
    const double half = round2(inv.tax / 2);
    const QList<std::pair<QString, double>> totals = {
        {QStringLiteral("Sub Total"), inv.subtotal},
        {QStringLiteral("CGST @ 2.5%"), half},
        {QStringLiteral("SGST @ 2.5%"), round2(inv.tax - half)}};
    // The total lines are 6 mm apart; Grand Total goes 2 mm below the last of them.
    for (const auto &[label, value] : totals) {
        pg.text(130, y, label);
        pg.text(196, y, indian(value), Qt::AlignRight);
        y += 6;
    }
    pg.font(10, true);
    pg.text(130, y + 2, QStringLiteral("Grand Total"));
    pg.text(196, y + 2, indian(inv.total), Qt::AlignRight);
    pg.font(8);
    pg.text(15, y + 20,
            QStringLiteral("Goods once sold will not be taken back. Subject to Chennai jurisdiction."));
    pg.text(150, y + 35, QStringLiteral("Authorised Signatory"));
}

void drawSimple(Page &pg, const Invoice &inv)
{
    pg.font(16, true);
    pg.text(105, 20, inv.supplier, Qt::AlignHCenter);
    pg.font(9);
    pg.text(105, 26, QStringLiteral("Market Road, Madurai - Ph 98430 12345"), Qt::AlignHCenter);
    pg.font(10);
    pg.text(20, 40, QStringLiteral("Bill No. ") + inv.number);
    pg.text(190, 40, QStringLiteral("Date: ") + inv.date.toString(QStringLiteral("dd-MM-yyyy")),
            Qt::AlignRight);
    pg.text(20, 47, QStringLiteral("To: Korvane Trade Desk, Coimbatore"));
    const QList<Column> cols = {
        {QStringLiteral("Particulars"), 20, 100, false, [](const Line &l, int) { return l.description; }},
        {QStringLiteral("Rate"), 100, 130, true, [](const Line &l, int) { return western(l.rate); }},
        {QStringLiteral("Qty"), 130, 150, true, [](const Line &l, int) { return qtyText(l.quantity); }},
        {QStringLiteral("Amount"), 150, 190, true, [](const Line &l, int) { return western(l.amount); }},
    };
    drawTable(pg, inv, cols, 0, static_cast<int>(inv.lines.size()), 56);
    // Same placement rule: for three lines this is 56 + 8 × 4 + 8 = 96 mm.
    const double y = 56 + 8 * (inv.lines.size() + 1) + 8;
    pg.font(11, true);
    pg.text(130, y, QStringLiteral("Total"));
    pg.text(188, y, western(inv.total), Qt::AlignRight);
    pg.font(9);
    pg.text(20, y + 18, QStringLiteral("Thank you for your business"));
}

void drawTwoPage(Page &pg, const Invoice &inv, int page)
{
    const int split = 8;
    pg.font(15, true);
    pg.text(15, 20, inv.supplier);
    pg.font(9);
    pg.text(15, 26, QStringLiteral("45 Chickpet Main Road, Bengaluru 560053"));
    pg.text(15, 31, QStringLiteral("GSTIN: ") + inv.gstin);
    pg.text(130, 20, QStringLiteral("Inv. No.: ") + inv.number);
    pg.text(130, 26, QStringLiteral("Date: ") + inv.date.toString(QStringLiteral("dd.MM.yyyy")));
    // The due date is 30 days after the invoice date, in the same format.
    pg.text(130, 31,
            QStringLiteral("Due Date: ") + inv.date.addDays(30).toString(QStringLiteral("dd.MM.yyyy")));
    pg.font(9, true);
    pg.text(15, 42, QStringLiteral("Buyer: Korvane Trade Desk, Coimbatore"));
    const QList<Column> cols = {
        {QStringLiteral("Sl"), 15, 25, false, [](const Line &, int i) { return QString::number(i + 1); }},
        {QStringLiteral("Item Description"), 25, 100, false,
         [](const Line &l, int) { return l.description; }},
        {QStringLiteral("Qty"), 100, 118, true, [](const Line &l, int) { return qtyText(l.quantity); }},
        {QStringLiteral("Unit"), 118, 135, false, [](const Line &l, int) { return l.unit; }},
        {QStringLiteral("Price"), 135, 163, true, [](const Line &l, int) { return western(l.rate); }},
        {QStringLiteral("Amount"), 163, 196, true, [](const Line &l, int) { return western(l.amount); }},
    };
    const int from = page == 0 ? 0 : split;
    const int to = page == 0 ? split : static_cast<int>(inv.lines.size());
    drawTable(pg, inv, cols, from, to, 50);
    // On page 1 of the fixture this is 50 + 8 × 5 + 8 = 98 mm.
    double y = 50 + 8 * (to - from + 1) + 8;
    pg.font(9);
    // Only the second page carries the totals; the first page just points onward.
    if (page == 0) {
        pg.text(15, y, QStringLiteral("Continued on next page..."));
    } else {
        pg.text(130, y, QStringLiteral("Sub Total"));
        pg.text(194, y, western(inv.subtotal), Qt::AlignRight);
        pg.text(130, y + 6, QStringLiteral("IGST @ 5%"));
        pg.text(194, y + 6, western(inv.tax), Qt::AlignRight);
        pg.font(10, true);
        pg.text(130, y + 14, QStringLiteral("Grand Total"));
        pg.text(194, y + 14, western(inv.total), Qt::AlignRight);
    }
    pg.font(8);
    // page is zero-based, so 1 is added for the printed label.
    pg.text(105, 285, QStringLiteral("Page %1 of 2").arg(page + 1), Qt::AlignHCenter);
}

// The pen is 0.25 mm wide in device units but never thinner than 1, which gives about 2.95 at 300
// dpi. The page index is used only by the two-page layout.
void drawPage(QPainter &painter, const Invoice &inv, int page, double pxPerMm)
{
    painter.setPen(QPen(Qt::black, std::max(1.0, 0.25 * pxPerMm)));
    Page pg(painter, pxPerMm);
    switch (inv.layout) {
    case Layout::GstTaxInvoice:
        drawGst(pg, inv);
        break;
    case Layout::SimpleBill:
        drawSimple(pg, inv);
        break;
    case Layout::TwoPage:
        drawTwoPage(pg, inv, page);
        break;
    }
}

// An A4 image at dpi. At 150 dpi there are about 5.906 px per mm, so the image is 1240 × 1753
// after truncation. The dots-per-metre value is 150 / 0.0254 ≈ 5905.5, rounded to 5906, so a saved
// file records its resolution.
QImage pageImage(const Invoice &inv, int page, int dpi)
{
    const double pxPerMm = dpi / 25.4;
    QImage image(static_cast<int>(210 * pxPerMm), static_cast<int>(297 * pxPerMm), QImage::Format_RGB32);
    // The constructor leaves the pixel data unset, so the image is filled white before drawing.
    image.fill(Qt::white);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(painter, inv, page, pxPerMm);
    return image;
}

} // namespace

Invoice gstTaxInvoice()
{
    Invoice inv;
    inv.layout = Layout::GstTaxInvoice;
    inv.supplier = QStringLiteral("Sri Balaji Traders");
    inv.gstin = QStringLiteral("33ABCDE1234F1Z5");
    inv.number = QStringLiteral("SBT/24-25/0117");
    inv.date = QDate(2025, 3, 5);
    inv.lines = {
        line(QStringLiteral("Basmati Rice 1121"), QStringLiteral("1006"), 10, QStringLiteral("Bag"), 2450),
        line(QStringLiteral("Toor Dal"), QStringLiteral("0713"), 25, QStringLiteral("Kg"), 142.5),
        line(QStringLiteral("Refined Sunflower Oil"), QStringLiteral("1512"), 12, QStringLiteral("Ltr"), 165),
        line(QStringLiteral("Sugar"), QStringLiteral("1701"), 50, QStringLiteral("Kg"), 44),
        line(QStringLiteral("Turmeric Powder"), QStringLiteral("0910"), 8, QStringLiteral("Pkt"), 85.75)};
    // Tax at 5 % of a subtotal of 32928.5.
    sumUp(inv, 0.05);
    return inv;
}

Invoice simpleBill()
{
    Invoice inv;
    inv.layout = Layout::SimpleBill;
    inv.supplier = QStringLiteral("Lakshmi Agencies");
    inv.number = QStringLiteral("4521");
    inv.date = QDate(2025, 1, 12);
    inv.lines = {line(QStringLiteral("Groundnut Oil Tin"), {}, 4, {}, 2150),
                 line(QStringLiteral("Jaggery Blocks"), {}, 30, {}, 62),
                 line(QStringLiteral("Tamarind Seedless"), {}, 15, {}, 180)};
    sumUp(inv, 0.0);
    return inv;
}

Invoice twoPageInvoice()
{
    Invoice inv;
    inv.layout = Layout::TwoPage;
    // pages is 2, so both writers loop twice and drawTwoPage gets page 0 and then page 1.
    inv.pages = 2;
    inv.supplier = QStringLiteral("Ganesh Wholesale Mart");
    inv.gstin = QStringLiteral("29AAGCG4455K1Z2");
    inv.number = QStringLiteral("GWM-2025-0093");
    inv.date = QDate(2025, 2, 20);
    inv.lines = {line(QStringLiteral("Wheat Flour Atta"), {}, 20, QStringLiteral("Bag"), 1320),
                 line(QStringLiteral("Moong Dal"), {}, 40, QStringLiteral("Kg"), 118),
                 line(QStringLiteral("Chana Dal"), {}, 35, QStringLiteral("Kg"), 96.5),
                 line(QStringLiteral("Urad Dal Whole"), {}, 30, QStringLiteral("Kg"), 132),
                 line(QStringLiteral("Mustard Seeds"), {}, 12, QStringLiteral("Kg"), 110),
                 line(QStringLiteral("Cumin Seeds"), {}, 10, QStringLiteral("Kg"), 420),
                 line(QStringLiteral("Red Chilli Whole"), {}, 15, QStringLiteral("Kg"), 265),
                 line(QStringLiteral("Coriander Seeds"), {}, 18, QStringLiteral("Kg"), 145),
                 line(QStringLiteral("Black Pepper"), {}, 5, QStringLiteral("Kg"), 690),
                 line(QStringLiteral("Iodised Salt"), {}, 60, QStringLiteral("Pkt"), 22),
                 line(QStringLiteral("Tea Dust Premium"), {}, 8, QStringLiteral("Kg"), 385),
                 line(QStringLiteral("Groundnut Kernels"), {}, 25, QStringLiteral("Kg"), 128)};
    sumUp(inv, 0.05);
    return inv;
}

QList<Invoice> all()
{
    // One invoice of each layout, in the order the layouts are listed in drawPage.
    return {gstTaxInvoice(), simpleBill(), twoPageInvoice()};
}

QString amountText(const Invoice &invoice, double value)
{
    // The GST layout prints Indian grouping; the other two layouts use US grouping, matching what
    // their columns and totals show.
    return invoice.layout == Layout::GstTaxInvoice ? indian(value) : western(value);
}

bool writePdf(const Invoice &invoice, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // 300 device units per inch, which matches the pxPerMm below; with zero margins the origin is
    // the page corner.
    writer.setResolution(300);
    QPainter painter(&writer);
    // The painter is inactive when the writer could not start, and then nothing is written.
    if (!painter.isActive())
        return false;
    const double pxPerMm = 300 / 25.4;
    for (int page = 0; page < invoice.pages; ++page) {
        // newPage is called only between pages, so a one-page invoice gets exactly one page.
        if (page > 0)
            writer.newPage();
        drawPage(painter, invoice, page, pxPerMm);
    }
    // Returns whatever end reports about finishing the file.
    return painter.end();
}

// The writer's resolution equals dpi, so each image pixel maps to one device unit and an image
// drawn at the origin covers the whole page. The pages hold only images, with no drawn text.
bool writeScannedPdf(const Invoice &invoice, const QString &path, int dpi)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(dpi);
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int page = 0; page < invoice.pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawImage(QPointF(0, 0), pageImage(invoice, page, dpi));
    }
    return painter.end();
}

// Renders only the requested page and returns whether the PNG was saved.
bool writePng(const Invoice &invoice, const QString &path, int dpi, int page)
{
    return pageImage(invoice, page, dpi).save(path, "PNG");
}

} // namespace invoice_fixtures
