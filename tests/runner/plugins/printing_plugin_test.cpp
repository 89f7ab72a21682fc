/*
 * Tests the printing service in two ways: printPdfDocument called on its own, and the printPdf and
 * shareOrSave requests sent through the engine. twoPagePdf builds a two-page A4 document in memory
 * with a black block in opposite corners. darkAt samples a rendered page at a fraction of its
 * size, so output read back with Poppler shows whether the pages kept their order and filled the
 * paper. The plugin tests find the print or file dialog that a request opens, answer it and check
 * the reply. A cancel gives false, a save gives true and the same bytes, and unreadable input
 * gives an invalid-document error with no dialog.
 */
#include "runner/plugins/printing_plugin.h"

#include "plugin_host.h"

#include "engine/platform_channels.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <poppler-qt6.h>

namespace {

// Two A4 pages: a black block top left on the first, bottom right on the second.
QByteArray twoPagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    // At 72 dpi one unit is one point, so an A4 page is about 595 by 842 and each block is a
    // quarter of each side, about 148 by 210.
    writer.setResolution(72);
    QPainter painter(&writer);
    const QRect page = painter.viewport();
    painter.fillRect(QRect(0, 0, page.width() / 4, page.height() / 4), Qt::black);
    // The same painter carries on to the new page, and the viewport read from the first page
    // places the bottom-right block.
    writer.newPage();
    painter.fillRect(QRect(page.width() * 3 / 4, page.height() * 3 / 4, page.width() / 4, page.height() / 4),
                     Qt::black);
    painter.end();
    return buffer.data();
}

bool darkAt(const QImage &image, double fx, double fy)
{
    // A gray level below 64 of 255 counts as dark. Rendered at 36 dpi, an A4 page is about 297 by
    // 421 pixels, so (0.1, 0.1) samples near (29, 42), inside a first-page block of about 74 by
    // 105.
    return qGray(image.pixel(int(image.width() * fx), int(image.height() * fy))) < 64;
}

} // namespace

using PrintingPlugin = PluginHost;

TEST(PrintPdfDocument, PrintsEveryPageInOrderScaledToThePaper)
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("printed.pdf"));
    // Full page with no margins, writing to a PDF file, so the printed result can be opened again
    // and its corners sampled.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));

    runner::plugins::printPdfDocument(twoPagePdf(), printer);

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto printed = Poppler::Document::loadFromData(file.readAll());
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->numPages(), 2);
    // A low resolution is enough to tell which corner is dark.
    const QImage first = printed->page(0)->renderToImage(36, 36);
    const QImage second = printed->page(1)->renderToImage(36, 36);
    EXPECT_TRUE(darkAt(first, 0.1, 0.1));
    EXPECT_FALSE(darkAt(first, 0.9, 0.9));
    EXPECT_FALSE(darkAt(second, 0.1, 0.1));
    EXPECT_TRUE(darkAt(second, 0.9, 0.9));
}

TEST_F(PrintingPlugin, ABrokenDocumentFailsBeforeAnyDialog)
{
    // Empty bytes, text that is not a PDF, and the first 200 bytes of a valid PDF must all be
    // refused.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a pdf"), twoPagePdf().left(200)}) {
        EXPECT_EQ(errorCodeOf(send(engine::channels::kPrinting, QStringLiteral("printPdf"),
                                   {{QStringLiteral("document"), bytes},
                                    {QStringLiteral("jobName"), QStringLiteral("x")}})),
                  QStringLiteral("invalid-document"));
        // The refusal must come before the print dialog ever opens.
        EXPECT_EQ(openDialog<QPrintDialog>(), nullptr);
    }
}

TEST_F(PrintingPlugin, CancellingThePrintDialogAnswersFalse)
{
    auto answer = send(engine::channels::kPrinting, QStringLiteral("printPdf"),
                       {{QStringLiteral("document"), twoPagePdf()},
                        {QStringLiteral("jobName"), QStringLiteral("Sale Bill INV-7")}});
    QPrintDialog *dialog = openDialog<QPrintDialog>();
    ASSERT_NE(dialog, nullptr);
    // The job name becomes the printer's document name, and the printer is already set to A4 when
    // the user sees it.
    EXPECT_EQ(dialog->printer()->docName(), QStringLiteral("Sale Bill INV-7"));
    EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    dialog->reject();
    EXPECT_EQ(runTask(std::move(answer)), QVariant(false));
}

TEST_F(PrintingPlugin, ShareOrSaveWritesTheBytesWhereTheUserChose)
{
    QTemporaryDir dir;
    const QByteArray document = twoPagePdf();
    auto answer = send(engine::channels::kPrinting, QStringLiteral("shareOrSave"),
                       {{QStringLiteral("document"), document},
                        {QStringLiteral("fileName"), QStringLiteral("Purchase_P-12.pdf")}});
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // The given file name is preselected. value(0) yields an empty string, not a crash, when
    // nothing is selected.
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QStringLiteral("/Purchase_P-12.pdf")));
    const QString target = dir.filePath(QStringLiteral("Purchase_P-12.pdf"));
    dialog->selectFile(target);
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog validates the choice first
    EXPECT_EQ(runTask(std::move(answer)), QVariant(true));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file must hold exactly the bytes that were sent.
    EXPECT_EQ(saved.readAll(), document);
}

TEST_F(PrintingPlugin, DecliningTheSaveAnswersFalse)
{
    auto answer = send(
        engine::channels::kPrinting, QStringLiteral("shareOrSave"),
        {{QStringLiteral("document"), twoPagePdf()}, {QStringLiteral("fileName"), QStringLiteral("a.pdf")}});
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // A declined save answers false, not an error.
    EXPECT_EQ(runTask(std::move(answer)), QVariant(false));
}
