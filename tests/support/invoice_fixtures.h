#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Supplier invoices with known truth, rendered by the tests: as PDF with a text layer (QPdfWriter), as a
// scanned PDF (pages as images, no text layer) and as PNG images drawn with QPainter.
namespace invoice_fixtures {

struct Line
{
    QString description;
    QString hsn; // empty when the layout has no HSN column
    double quantity = 0;
    QString unit; // empty when the layout has no unit column
    double rate = 0;
    double amount = 0;
};

enum class Layout
{
    GstTaxInvoice, // 5 lines, HSN and unit columns, CGST + SGST, Indian grouping
    SimpleBill,    // rate before quantity, no units, no tax, one "Total"
    TwoPage,       // 12 lines over two pages, IGST, header repeated on page 2
};

struct Invoice
{
    Layout layout = Layout::GstTaxInvoice;
    QString supplier;
    QString gstin; // empty when not printed
    QString number;
    QDate date;
    QList<Line> lines;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    int pages = 1;
};

Invoice gstTaxInvoice();
Invoice simpleBill();
Invoice twoPageInvoice();
QList<Invoice> all();

// The number as printed: Indian grouping ("1,23,456.00") for the GST invoice, western otherwise.
QString amountText(const Invoice &invoice, double value);

bool writePdf(const Invoice &invoice, const QString &path);
// Every page drawn as an image at `dpi` into a PDF: no text layer, as a scanner makes it.
bool writeScannedPdf(const Invoice &invoice, const QString &path, int dpi = 200);
// One page as a PNG at `dpi`.
bool writePng(const Invoice &invoice, const QString &path, int dpi = 200, int page = 0);

} // namespace invoice_fixtures
