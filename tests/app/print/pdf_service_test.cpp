/*
 * Renders bills through PdfService and reads the PDFs back with Poppler to check what a reader
 * would find: the page size, the texts, embedded fonts, the page frame colour and the page count
 * of long bills. billWith builds one bill whose totals follow from its lines, read parses the
 * bytes and allText joins the text of every page. Each rendering test keeps an AppLook alive for
 * its duration. The last test covers the quantity formatter and the file name rules without
 * rendering.
 */
#include "print/pdf_service.h"
#include "support/app_look.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <limits>

namespace {

PrintBillModel billWith(int lines)
{
    PrintBillModel bill;
    bill.type = QStringLiteral("Sale");
    bill.invoiceNumber = QStringLiteral("KT/24-25/118");
    bill.date = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    bill.party = QStringLiteral("\u0936\u094D\u0930\u0940 \u0917\u0923\u0947\u0936 Traders"); // श्री गणेश
    bill.partyAddress = QStringLiteral("12 MG Road, Pune");
    bill.partyPhone = QStringLiteral("9876543210");
    for (int i = 1; i <= lines; ++i) {
        PrintBillItem item;
        item.serialNumber = i;
        // The first line's angle brackets and ampersand check that particulars print literally.
        item.particulars = i == 1 ? QStringLiteral("Dal <25kg> & Co") : QStringLiteral("Item %1").arg(i);
        item.rate = 12.5;
        item.quantity = i == 1 ? 30 : 2.25;
        item.packs = i == 1 ? 3 : 0;
        item.perPack = i == 1 ? 10 : 0;
        item.amount = item.rate * item.quantity;
        bill.subtotal += item.amount;
        bill.items.push_back(item);
    }
    bill.discount = 50;
    bill.totalAmount = bill.subtotal - 50;
    bill.paidAmount = 200;
    bill.balanceAmount = bill.totalAmount - 200;
    // Two payments net to 200: 700 received and a -500 entry with no method, which the bill shows
    // as a reversal.
    bill.payments = {Row{{QStringLiteral("id"), std::int64_t{1}},
                         {QStringLiteral("amount"), 700.0},
                         {QStringLiteral("payment_method"), QStringLiteral("Cash")},
                         {QStringLiteral("payment_date"), QStringLiteral("2026-03-05T10:30:00.000")}},
                     Row{{QStringLiteral("id"), std::int64_t{2}},
                         {QStringLiteral("amount"), -500.0},
                         {QStringLiteral("payment_method"), Value{}},
                         {QStringLiteral("payment_date"), QStringLiteral("2026-03-06T09:00:00.000")}}};
    return bill;
}

std::unique_ptr<Poppler::Document> read(const QByteArray &pdf)
{
    // loadFromData returns null for bytes Poppler cannot parse; EXPECT records that without
    // aborting, and callers assert before using the result.
    auto doc = Poppler::Document::loadFromData(pdf);
    EXPECT_NE(doc, nullptr);
    return doc;
}

QString allText(Poppler::Document &doc)
{
    QString text;
    for (int i = 0; i < doc.numPages(); ++i)
        text += doc.page(i)->text(QRectF()) + QLatin1Char('\n');
    return text;
}

} // namespace

TEST(PdfServiceTest, TheBillReadsBackWithItsTextsFontsAndSize)
{
    AppLook look;
    const PrintBillModel bill = billWith(3);
    const QByteArray pdf = PdfService::generateBillPdf(bill);
    // Setting the environment variable to a path keeps a copy of the generated PDF for viewing.
    if (qEnvironmentVariableIsSet("LEDGERBAY_KEEP_PDF")) {
        QFile out(qEnvironmentVariable("LEDGERBAY_KEEP_PDF"));
        if (out.open(QIODevice::WriteOnly))
            out.write(pdf);
    }
    const auto doc = read(pdf);
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(doc->numPages(), 1);
    const QSizeF size = doc->page(0)->pageSizeF();
    // 595.28 × 841.89 points is the A4 page size.
    EXPECT_NEAR(size.width(), 595.28, 1);
    EXPECT_NEAR(size.height(), 841.89, 1);
    const QString text = allText(*doc).simplified();
    for (const QString &expected :
         {QStringLiteral("BUSINESS NAME"),
          QStringLiteral("Sales Invoice No. KT/24-25/118"),
          QStringLiteral("Date: 05/03/2026"),
          QStringLiteral("To: M/s. "),
          QStringLiteral("Traders"),
          QStringLiteral("Phone: 9876543210"),
          QStringLiteral("Dal <25kg> & Co"),
          QStringLiteral("30 (3 \u00D7 10)"),
          QStringLiteral("2.25"),
          QStringLiteral("Rs 375.00"),
          QStringLiteral("Subtotal: Rs 431.25"),
          QStringLiteral("Discount: Rs 50.00"),
          QStringLiteral("TOTAL: Rs 381.25"),
          QStringLiteral("Paid: Rs 200.00"),
          QStringLiteral("Pending: Rs 181.25"),
          QStringLiteral("Payment History"),
          QStringLiteral("Reversal"),
          QStringLiteral("\u2212\u20B9500.00"),
          QStringLiteral("+\u20B9700.00"),
          QStringLiteral("NET PAID:"),
          QStringLiteral("\u20B9200.00"),
          QStringLiteral("\u20B9181.25"),
          QStringLiteral("Rupees Three Hundred and Eighty One and Twenty Five Paise Only"),
          QStringLiteral("For BUSINESS NAME"),
          QStringLiteral("Authorized Signature")}) {
        // Text is compared after simplified(), so line breaks and runs of spaces in the extraction
        // do not matter; 381.25 is spelled out in words, and the payment rows use the rupee sign
        // while the totals use Rs.
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // The Devanagari name comes back out as written.
    EXPECT_TRUE(text.contains(QStringLiteral("\u0917\u0923\u0947\u0936"))) << text.toStdString();
    // Newest payment first.
    EXPECT_LT(text.indexOf(QStringLiteral("06/03/2026")), text.indexOf(QStringLiteral("+\u20B9700.00")));
    // Every font must be embedded in the file itself.
    for (const Poppler::FontInfo &font : doc->fonts())
        EXPECT_TRUE(font.isEmbedded()) << font.name().toStdString();
}

TEST(PdfServiceTest, ALongBillContinuesOnFramedPages)
{
    AppLook look;
    const auto doc = read(PdfService::generateBillPdf(billWith(60)));
    ASSERT_NE(doc, nullptr);
    // 60 lines do not fit on one page; the signature must land on the last page and the last item
    // must still appear.
    ASSERT_GE(doc->numPages(), 2);
    EXPECT_TRUE(
        doc->page(doc->numPages() - 1)->text(QRectF()).contains(QStringLiteral("Authorized Signature")));
    EXPECT_TRUE(allText(*doc).contains(QStringLiteral("Item 60")));
    for (int i = 0; i < doc->numPages(); ++i) {
        // The frame: the accent colour on the left edge, 32 points in, halfway down every page.
        const QImage image = doc->page(i)->renderToImage(72, 72);
        const QColor edge = image.pixelColor(32, image.height() / 2);
        // The summed distance of red and green from 47 and 107 must stay under 60.
        EXPECT_LT(std::abs(edge.green() - 107) + std::abs(edge.red() - 47), 60) << "page " << i;
    }
}

TEST(PdfServiceTest, OptionalBlocksAppearOnlyWhenTheyHaveSomething)
{
    AppLook look;
    PrintBillModel bill = billWith(1);
    bill.discount = 0;
    bill.totalAmount = bill.subtotal;
    bill.paidAmount = 0;
    bill.balanceAmount = 0;
    bill.payments.clear();
    // With no discount, nothing paid and no payments, the Subtotal, Paid and Payment History
    // blocks are all left out.
    const QString text = allText(*read(PdfService::generateBillPdf(bill)));
    EXPECT_FALSE(text.contains(QStringLiteral("Subtotal")));
    EXPECT_FALSE(text.contains(QStringLiteral("Paid:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Payment History")));

    bill.totalAmount = std::numeric_limits<double>::quiet_NaN();
    // A non-finite total refuses to render with std::domain_error.
    EXPECT_THROW(PdfService::generateBillPdf(bill), std::domain_error);
}

TEST(PdfServiceTest, QuantitiesAndFileNames)
{
    // Whole quantities drop the decimals; others keep only the digits they need.
    EXPECT_EQ(PdfService::_formatQuantity(3.0), QStringLiteral("3"));
    EXPECT_EQ(PdfService::_formatQuantity(2.25), QStringLiteral("2.25"));
    EXPECT_EQ(PdfService::_formatQuantity(0.125), QStringLiteral("0.125"));
    struct Case
    {
        const char *type;
        const char *invoice;
        const char *name;
    };
    // Type and invoice join with an underscore, and slashes, backslashes and each of : * ? " < > |
    // become an underscore, so the name stays one path component while dots survive.
    for (const Case &c : {Case{"Sale", "KT/24-25/118", "Sale_KT_24-25_118.pdf"},
                          Case{"Purchase", "P-12", "Purchase_P-12.pdf"},
                          Case{"Sale", "a\\b:c*d?e\"f<g>h|i", "Sale_a_b_c_d_e_f_g_h_i.pdf"},
                          Case{"Sale", "../../etc", "Sale_.._.._etc.pdf"}}) {
        PrintBillModel bill;
        bill.type = QString::fromLatin1(c.type);
        bill.invoiceNumber = QString::fromLatin1(c.invoice);
        EXPECT_EQ(PdfService::fileNameFor(bill), QString::fromLatin1(c.name)) << c.invoice;
    }
    PrintBillModel dotted;
    dotted.type = QStringLiteral("..");
    dotted.invoiceNumber = QStringLiteral("x");
    // A type of ".." is dropped, leaving only the underscore before the invoice.
    EXPECT_EQ(PdfService::fileNameFor(dotted), QStringLiteral("_x.pdf"));
}
