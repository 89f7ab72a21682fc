/*
 * Tests the invoice reader end to end: the text parser's rules for numbers, dates, invoice numbers
 * and line rows, JSON reading, the extraction service's file checks and error messages, and
 * reading rendered fixture invoices from PDF text layers and from OCR of images and scanned PDFs.
 * A local scoring helper compares each reading with the fixture's known values. It counts fields
 * and lines read exactly, and values found nowhere in the truth. Fixture tests work in a temporary
 * directory owned by the test class, and runTask drives each asynchronous extraction to
 * completion, so a failed extraction reaches the test as a thrown InvoiceExtractionError.
 */
#include "services/ai/invoice/document_extraction_service.h"
#include "services/ai/invoice/invoice_text_parser.h"
#include "support/invoice_fixtures.h"
#include "support/run_task.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fx = invoice_fixtures;

namespace {

// Runs the plain-text path as the service would: split into rows, parse the rows, then score
// confidence, so tests that check confidence see a computed value rather than a default.
ExtractedInvoiceData parseText(const QString &text)
{
    ExtractedInvoiceData data = invoice_parser::parseRows(invoice_parser::rowsFromPlainText(text));
    invoice_parser::scoreConfidence(data);
    return data;
}

// Edit distance: an OCR misreading ("lodised" for "Iodised") is a misread, not an invented value.
int distance(const QString &a, const QString &b)
{
    // Single-row Levenshtein: before each outer pass, row[j] holds the distance from the first i-1
    // characters of a to the first j of b; the start row is j because an empty prefix needs j
    // insertions.
    std::vector<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // previous carries the diagonal cell (i-1, j-1), which is overwritten as the row advances.
        int previous = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int keep = row[j];
            // Deletion, insertion, or substitution that costs nothing when the characters match;
            // for "lodised" against "Iodised" only the first pair differs, giving 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, previous + (a[i - 1] == b[j - 1] ? 0 : 1)});
            previous = keep;
        }
    }
    return row[b.size()];
}

// Differences under 0.005 count as equal, so 1860.004 matches 1860.0 while 1860.01 does not.
bool same(double a, double b)
{
    return std::abs(a - b) < 0.005;
}

// Fields and lines read exactly, and values not in the document at all.
struct Score
{
    // fields is 7 when the fixture has a GSTIN and 6 otherwise; invented counts at most once per
    // item, plus once each for the supplier and the total.
    int fields = 0, fieldsExact = 0, lines = 0, linesExact = 0, invented = 0;
    QStringList misses;
};

Score score(const fx::Invoice &truth, const ExtractedInvoiceData &read)
{
    Score s;
    // Each check raises the field count and either the exact count or the misses list, which the
    // tests print when an expectation fails.
    auto field = [&](const QString &name, bool ok) {
        ++s.fields;
        if (ok)
            ++s.fieldsExact;
        else
            s.misses << name;
    };
    field(QStringLiteral("supplier"), read.supplierName == truth.supplier);
    field(QStringLiteral("number"), read.invoiceNumber == truth.number);
    field(QStringLiteral("date"), read.invoiceDate == truth.date);
    // A fixture without a GSTIN is not scored on it, so an empty read there is neither a hit nor a
    // miss.
    if (!truth.gstin.isEmpty())
        field(QStringLiteral("gstin"), read.supplierGstin == truth.gstin);
    field(QStringLiteral("subtotal"), same(read.subtotal, truth.subtotal));
    field(QStringLiteral("tax"), same(read.tax, truth.tax));
    // totalRead must be set too, so a default totalAmount that happens to equal the truth does not
    // count as read.
    field(QStringLiteral("total"), read.totalRead && same(read.totalAmount, truth.total));
    s.lines = static_cast<int>(truth.lines.size());
    for (const fx::Line &l : truth.lines) {
        // A truth line is exact only if some read item matches all of it: exact description,
        // quantity and unit price present and within tolerance, amount within tolerance, and unit
        // ignoring case; the order of read items does not matter.
        const bool found =
            std::any_of(read.items.begin(), read.items.end(), [&](const ExtractedInvoiceItem &i) {
                return i.description == l.description && i.quantity && same(*i.quantity, l.quantity) &&
                       i.unitPrice && same(*i.unitPrice, l.rate) && same(i.total, l.amount) &&
                       i.unit.compare(l.unit, Qt::CaseInsensitive) == 0;
            });
        if (found)
            ++s.linesExact;
        else
            s.misses << QStringLiteral("line ") + l.description;
    }
    // Invented: a read value that appears nowhere in the truth.
    auto inTruthNumbers = [&](double v) {
        // Zero is always accepted. HSN codes are compared as numbers, so a code read into a
        // quantity column is a misread, not an invention.
        if (same(v, truth.subtotal) || same(v, truth.tax) || same(v, truth.total) || same(v, 0.0))
            return true;
        return std::any_of(truth.lines.begin(), truth.lines.end(), [&](const fx::Line &l) {
            return same(v, l.quantity) || same(v, l.rate) || same(v, l.amount) || same(v, l.hsn.toDouble());
        });
    };
    // The supplier counts as invented only if it is not a substring of the true supplier followed
    // by a fixed trailing phrase, so reading the name alone, or a piece of the longer heading,
    // passes.
    if (!read.supplierName.isEmpty() &&
        !QStringLiteral("%1 Korvane Trade Desk").arg(truth.supplier).contains(read.supplierName))
        ++s.invented;
    for (const ExtractedInvoiceItem &i : read.items) {
        // A description within two edits of some truth line is a misread, not an invention.
        const bool descriptionKnown =
            std::any_of(truth.lines.begin(), truth.lines.end(),
                        [&](const fx::Line &l) { return distance(l.description, i.description) <= 2; });
        // An item adds at most one, however many of its values are unknown.
        if (!descriptionKnown || (i.quantity && !inTruthNumbers(*i.quantity)) ||
            (i.unitPrice && !inTruthNumbers(*i.unitPrice)))
            ++s.invented;
    }
    // An unread total is a miss in the field score, not an invention.
    if (read.totalRead && !inTruthNumbers(read.totalAmount))
        ++s.invented;
    return s;
}

// Each test gets a fresh temporary directory, removed when the fixture is destroyed.
class InvoiceReaderTest : public TempStoreTest
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // If the file cannot be opened, this records a failed expectation but still returns the path,
    // so the calling test goes on with a missing or empty file.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QTemporaryDir m_dir;
};

} // namespace

// ----- the text parser -----

TEST(InvoiceTextParser, ReadsNumbersInIndianAndWesternGrouping)
{
    // Commas in lakh grouping and in thousands grouping are both stripped, and a leading rupee
    // sign or "Rs." prefix is dropped; trailing letters or a date reject the whole string.
    EXPECT_EQ(invoice_parser::readNumber(QStringLiteral("1,23,456.50")), 123456.5);
    EXPECT_EQ(invoice_parser::readNumber(QStringLiteral("24,500.00")), 24500.0);
    EXPECT_EQ(invoice_parser::readNumber(QStringLiteral("₹ 2,450")), 2450.0);
    EXPECT_EQ(invoice_parser::readNumber(QStringLiteral("Rs.99")), 99.0);
    EXPECT_FALSE(invoice_parser::readNumber(QStringLiteral("12a")));
    EXPECT_FALSE(invoice_parser::readNumber(QStringLiteral("05/03/2025")));
}

TEST(InvoiceTextParser, ReadsDatesInIndianOrderAndIso)
{
    EXPECT_EQ(invoice_parser::readDate(QStringLiteral("05/03/2025")), QDate(2025, 3, 5));
    EXPECT_EQ(invoice_parser::readDate(QStringLiteral("05-03-2025")), QDate(2025, 3, 5));
    EXPECT_EQ(invoice_parser::readDate(QStringLiteral("05.03.2025")), QDate(2025, 3, 5));
    EXPECT_EQ(invoice_parser::readDate(QStringLiteral("2025-03-05")), QDate(2025, 3, 5));
    EXPECT_EQ(invoice_parser::readDate(QStringLiteral("5 Mar 2025")), QDate(2025, 3, 5));
    // An impossible calendar date is rejected, not rolled over into March.
    EXPECT_FALSE(invoice_parser::readDate(QStringLiteral("31/02/2025")));
    EXPECT_FALSE(invoice_parser::readDate(QStringLiteral("no date here")));
}

TEST(InvoiceTextParser, InvoiceNumberNeedsALabelASeparatorAndADigit)
{
    EXPECT_EQ(parseText(QStringLiteral("TAX INVOICE\nInvoice No: ABC/123")).invoiceNumber,
              QStringLiteral("ABC/123"));
    EXPECT_EQ(parseText(QStringLiteral("Bill No. 4521")).invoiceNumber, QStringLiteral("4521"));
    EXPECT_EQ(parseText(QStringLiteral("Inv. No.: GWM-2025-0093")).invoiceNumber,
              QStringLiteral("GWM-2025-0093"));
    // "INVOICE" alone gives nothing (the Part's pattern read "OICE" out of it).
    const ExtractedInvoiceData data = parseText(QStringLiteral("INVOICE\nThank you"));
    EXPECT_TRUE(data.invoiceNumber.isEmpty());
    // A label and separator whose value has no digit give no number.
    EXPECT_TRUE(parseText(QStringLiteral("Invoice No: ABC")).invoiceNumber.isEmpty());
}

TEST(InvoiceTextParser, ReadsLineRowsInAnyColumnOrderAndChecksTheArithmetic)
{
    // The header lists Rate before Qty, yet 25 must become the quantity and 142.50 the rate; both
    // rows check out (142.5 × 25 = 3562.5, 44 × 50 = 2200), and "kg" after a quantity becomes the
    // unit.
    const ExtractedInvoiceData data = parseText(QStringLiteral("Sri Balaji Traders\n"
                                                               "Invoice No: SBT-1  Date: 2025-03-05\n"
                                                               "Item          Rate     Qty    Amount\n"
                                                               "Toor Dal      142.50   25     3,562.50\n"
                                                               "Sugar         44.00    50 kg  2,200.00\n"
                                                               "Total                         5,762.50\n"));
    ASSERT_EQ(data.items.size(), 2u);
    EXPECT_EQ(data.items[0].description, QStringLiteral("Toor Dal"));
    EXPECT_EQ(data.items[0].quantity, 25.0);
    EXPECT_EQ(data.items[0].unitPrice, 142.5);
    EXPECT_EQ(data.items[1].quantity, 50.0);
    EXPECT_EQ(data.items[1].unit, QStringLiteral("kg"));
    EXPECT_EQ(data.totalAmount, 5762.5);
    EXPECT_TRUE(data.totalRead);
    EXPECT_EQ(data.supplierName, QStringLiteral("Sri Balaji Traders"));
    EXPECT_EQ(data.invoiceDate, QDate(2025, 3, 5));
}

TEST(InvoiceTextParser, MakesNothingUpWhenNothingIsThere)
{
    const ExtractedInvoiceData data = parseText(QStringLiteral("hello world\nsome words without figures"));
    EXPECT_TRUE(data.items.empty());
    EXPECT_TRUE(data.supplierName.isEmpty());
    EXPECT_TRUE(data.invoiceNumber.isEmpty());
    EXPECT_FALSE(data.invoiceDate);
    EXPECT_FALSE(data.totalRead);
    // With no figures or labels, confidence stays near zero rather than at a floor.
    EXPECT_LT(data.confidence, 0.05);
}

TEST(InvoiceTextParser, JsonWithoutItemsOrFieldsStaysEmpty)
{
    const ExtractedInvoiceData data =
        invoice_parser::readJson(nlohmann::ordered_json::parse(R"({"items": []})"));
    EXPECT_TRUE(data.items.empty());
    EXPECT_TRUE(data.supplierName.isEmpty());
    EXPECT_FALSE(data.invoiceDate);
}

TEST(InvoiceTextParser, JsonLineTaxBecomesTheBillsTaxWhenTheTopLevelHasNone)
{
    // The top level has no tax, so the bill's tax is the sum of line taxes, 10 + 2.5 = 12.5;
    // subtotal is 2 × 100 + 1 × 50 = 250 and total 262.5. "name" and "description", and "rate" and
    // "unit_price", are both accepted.
    const ExtractedInvoiceData data = invoice_parser::readJson(nlohmann::ordered_json::parse(
        R"({"vendor":"A Traders","invoice_number":"A-1","invoice_date":"2025-03-05","items":[
            {"name":"Rice","quantity":2,"rate":100,"tax":10},{"description":"Dal","quantity":1,"unit_price":50,"tax":2.5}]})"));
    ASSERT_EQ(data.items.size(), 2u);
    EXPECT_EQ(data.supplierName, QStringLiteral("A Traders"));
    EXPECT_DOUBLE_EQ(data.tax, 12.5);
    EXPECT_DOUBLE_EQ(data.subtotal, 250.0);
    EXPECT_DOUBLE_EQ(data.totalAmount, 262.5);
}

// ----- files -----

TEST_F(InvoiceReaderTest, FileChecksGiveThePartsMessages)
{
    auto &service = DocumentExtractionService::instance();
    // checkFile returns a message only when the file fails; value_or turns a pass into an empty
    // string so the comparison fails visibly.
    EXPECT_EQ(service.checkFile(path(QStringLiteral("missing.pdf"))).value_or(QString()),
              QStringLiteral("Selected file does not exist at ") + path(QStringLiteral("missing.pdf")));
    // A directory named like a PDF must also be rejected, with whatever message.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("x.pdf")));
    EXPECT_TRUE(service.checkFile(path(QStringLiteral("x.pdf"))).has_value());
    write(QStringLiteral("a.docx"), "x");
    EXPECT_EQ(
        service.checkFile(path(QStringLiteral("a.docx"))).value_or(QString()),
        QStringLiteral(
            "Unsupported file format (docx). Please upload a PDF, PNG, JPG, or structured invoice file."));
    QFile big(path(QStringLiteral("big.pdf")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over kMaxBytes is enough to trip the size limit.
    ASSERT_TRUE(big.resize(DocumentExtractionService::kMaxBytes + 1)); // sparse
    big.close();
    EXPECT_EQ(service.checkFile(path(QStringLiteral("big.pdf"))).value_or(QString()),
              QStringLiteral("File exceeds maximum 25MB limit."));
    // extractInvoice runs the same check and throws the same message instead of returning a
    // reading.
    try {
        runTask(service.extractInvoice(path(QStringLiteral("big.pdf"))));
        FAIL() << "no failure";
    } catch (const InvoiceExtractionError &e) {
        EXPECT_STREQ(e.what(), "File exceeds maximum 25MB limit.");
    }
    EXPECT_EQ(DocumentExtractionService::mimeTypeFor(QStringLiteral("png")), QStringLiteral("image/png"));
    // The extension lookup ignores case, and "JPEG" maps to image/jpeg.
    EXPECT_EQ(DocumentExtractionService::mimeTypeFor(QStringLiteral("JPEG")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(DocumentExtractionService::mimeTypeFor(QStringLiteral("pdf")),
              QStringLiteral("application/pdf"));
}

TEST_F(InvoiceReaderTest, BrokenJsonAndUnreadableImagesFailWithTheirReason)
{
    auto &service = DocumentExtractionService::instance();
    const QString json = write(QStringLiteral("bad.json"), "{ not json");
    EXPECT_THROW(runTask(service.extractInvoice(json)), InvoiceExtractionError);
    // A zero-byte image must fail, not produce an empty reading.
    const QString empty = write(QStringLiteral("empty.png"), QByteArray());
    EXPECT_THROW(runTask(service.extractInvoice(empty)), InvoiceExtractionError);
    // A valid all-white image decodes but gives no text, which must be an error with this message
    // rather than an empty result.
    QImage blank(800, 1000, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(blank.save(path(QStringLiteral("blank.png"))));
    try {
        runTask(service.extractInvoice(path(QStringLiteral("blank.png"))));
        FAIL() << "a blank image gave a reading";
    } catch (const InvoiceExtractionError &e) {
        EXPECT_STREQ(e.what(), "No text could be read from the image.");
    }
}

TEST_F(InvoiceReaderTest, TextCsvAndJsonAreReadDirectly)
{
    auto &service = DocumentExtractionService::instance();
    // Label and value pairs sit in the first two columns, and quoted amounts contain grouping
    // commas; 30 × 62.00 = 1,860.00.
    const QString csv =
        write(QStringLiteral("bill.csv"),
              "Supplier:,Lakshmi Agencies\nBill No:,4521\nDate:,12-01-2025\n"
              "Particulars,Qty,Rate,Amount\nJaggery Blocks,30,62.00,\"1,860.00\"\nTotal,,,\"1,860.00\"\n");
    const ExtractedInvoiceData fromCsv = runTask(service.extractInvoice(csv));
    EXPECT_EQ(fromCsv.supplierName, QStringLiteral("Lakshmi Agencies"));
    EXPECT_EQ(fromCsv.invoiceNumber, QStringLiteral("4521"));
    ASSERT_EQ(fromCsv.items.size(), 1u);
    EXPECT_EQ(fromCsv.items[0].total, 1860.0);
    const QString json = write(QStringLiteral("inv.json"), R"({"items": []})");
    const ExtractedInvoiceData fromJson = runTask(service.extractInvoice(json));
    EXPECT_TRUE(fromJson.items.empty());
    // A JSON file with nothing in it still returns a reading, carrying one error message for each
    // missing piece.
    EXPECT_TRUE(fromJson.errors.contains(invoice_reading::kNoLines));
    EXPECT_TRUE(fromJson.errors.contains(invoice_reading::kNoNumber));
    EXPECT_TRUE(fromJson.errors.contains(invoice_reading::kNoDate));
    EXPECT_TRUE(fromJson.errors.contains(invoice_reading::kNoSupplier));
}

// ----- rendered fixtures -----

TEST_F(InvoiceReaderTest, PdfTextLayerIsReadExactly)
{
    for (const fx::Invoice &truth : fx::all()) {
        // The layout number goes into the file name, so each layout writes its own file.
        const QString file = path(QStringLiteral("inv%1.pdf").arg(static_cast<int>(truth.layout)));
        ASSERT_TRUE(fx::writePdf(truth, file));
        // readLocally is called directly, skipping the file checks in extractInvoice.
        const ExtractedInvoiceData read = DocumentExtractionService::readLocally(file);
        const Score s = score(truth, read);
        EXPECT_EQ(s.fieldsExact, s.fields) << s.misses.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(s.linesExact, s.lines) << s.misses.join(QStringLiteral(", ")).toStdString();
        // Exact line scores alone would not catch extra items, so the counts must match too.
        EXPECT_EQ(read.items.size(), static_cast<std::size_t>(truth.lines.size()));
        EXPECT_EQ(s.invented, 0);
        EXPECT_EQ(read.method, QStringLiteral("pdf-text"));
        EXPECT_GT(read.confidence, 0.9);
    }
}

TEST_F(InvoiceReaderTest, ImagesAndScannedPdfsAreReadByOcrWithoutInventing)
{
    // Running totals across all fixtures and both resolutions.
    int fields = 0, fieldsExact = 0, lines = 0, linesExact = 0, invented = 0;
    for (const int dpi : {200, 300}) {
        for (const fx::Invoice &truth : fx::all()) {
            const QString name = QStringLiteral("inv%1_%2").arg(static_cast<int>(truth.layout)).arg(dpi);
            QString file;
            // Single-page fixtures render to PNG, multi-page ones to an image-only PDF, so both go
            // through OCR.
            if (truth.pages == 1) {
                file = path(name + QStringLiteral(".png"));
                ASSERT_TRUE(fx::writePng(truth, file, dpi));
            } else {
                file = path(name + QStringLiteral(".pdf"));
                ASSERT_TRUE(fx::writeScannedPdf(truth, file, dpi));
            }
            const ExtractedInvoiceData read = DocumentExtractionService::readLocally(file);
            EXPECT_EQ(read.method, QStringLiteral("ocr"));
            const Score s = score(truth, read);
            // One summary per reading goes to standard output, so accuracy shows in the test log
            // even when everything passes.
            std::printf("[invoice OCR] %d dpi, layout %d: fields %d/%d, lines %d/%d, invented %d, confidence "
                        "%.0f%%%s%s\n",
                        dpi, static_cast<int>(truth.layout), s.fieldsExact, s.fields, s.linesExact, s.lines,
                        s.invented, read.confidence * 100, s.misses.isEmpty() ? "" : "; missed: ",
                        qPrintable(s.misses.join(QStringLiteral(", "))));
            // The exact-match shares come only from 200 dpi, the lower resolution; inventions
            // count at both.
            if (dpi == 200) {
                fields += s.fields;
                fieldsExact += s.fieldsExact;
                lines += s.lines;
                linesExact += s.linesExact;
            }
            invented += s.invented;
        }
    }
    const double fieldShare = static_cast<double>(fieldsExact) / fields;
    const double lineShare = static_cast<double>(linesExact) / lines;
    std::printf(
        "[invoice OCR] 200 dpi: fields read exactly %d/%d (%.1f%%), lines %d/%d (%.1f%%); invented values "
        "at 200 and 300 dpi: %d\n",
        fieldsExact, fields, fieldShare * 100, linesExact, lines, lineShare * 100, invented);
    // At 200 dpi at least 90% of fields and of lines must be read exactly, and no value may be
    // invented at either resolution.
    EXPECT_GE(fieldShare, 0.9);
    EXPECT_GE(lineShare, 0.9);
    EXPECT_EQ(invented, 0);
}

TEST(InvoiceTextParser, ThreeNumbersThatDisagreeAreReadButMustBeChecked)
{
    // 3 × 100 = 300 does not equal 250: the parser keeps all three numbers as printed, with the
    // amount in readTotal, and flags the row instead of correcting it.
    const ExtractedInvoiceData data =
        parseText(QStringLiteral("Item   Qty   Rate   Amount\nRice   3   100.00   250.00\n"));
    ASSERT_EQ(data.items.size(), 1u);
    EXPECT_EQ(data.items[0].quantity, 3.0);
    EXPECT_EQ(data.items[0].unitPrice, 100.0);
    EXPECT_EQ(data.items[0].readTotal, 250.0);
    EXPECT_TRUE(data.items[0].arithmeticMismatch);
}
