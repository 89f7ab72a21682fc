/*
 * Checks that the printing service passes a binary document and its name to the fake printer in
 * TestEngine, and that it returns whether the host accepted the print or share request. The
 * document contains a NUL byte and high bytes, so it arrives intact only if it is passed as raw
 * bytes rather than as text.
 */
#include "services/platform/printing_service.h"

#include "support/test_engine.h"

#include <gtest/gtest.h>

using platform::PrintingService;

namespace {
// Binary bytes, with a NUL and high bytes, as a PDF has.
constexpr char kBytes[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n\0stream\xFF";
// The explicit length keeps the embedded NUL, and the minus one drops the terminator the string
// literal adds.
const QByteArray kDocument(kBytes, sizeof(kBytes) - 1);
} // namespace

TEST(PrintingService, PrintHandsOverTheWholeDocumentAndJobName)
{
    TestEngine host;
    EXPECT_TRUE(runTask(PrintingService::printPdf(kDocument, QStringLiteral("Sale Bill INV-7"))));
    // The whole document arrives, including the bytes after the NUL.
    EXPECT_EQ(host.printer.printedDocument, kDocument);
    EXPECT_EQ(host.printer.printedJobName, QStringLiteral("Sale Bill INV-7"));

    host.printer.printAccepted = false;
    EXPECT_FALSE(runTask(PrintingService::printPdf(QByteArray("other"), QStringLiteral("x"))));
    // The declined print was still made, giving two calls.
    EXPECT_EQ(host.printer.printCalls, 2);
}

TEST(PrintingService, ShareOrSaveReportsWhetherTheFileWasHandled)
{
    TestEngine host;
    EXPECT_TRUE(runTask(PrintingService::shareOrSave(kDocument, QStringLiteral("Purchase_P-12.pdf"))));
    EXPECT_EQ(host.printer.sharedDocument, kDocument);
    EXPECT_EQ(host.printer.sharedFileName, QStringLiteral("Purchase_P-12.pdf"));

    host.printer.shareAccepted = false;
    // With the share declined, the result is false.
    EXPECT_FALSE(runTask(PrintingService::shareOrSave(kDocument, QStringLiteral("Sale_INV-1.pdf"))));
    // The recorded name is still the one from the first, accepted share.
    EXPECT_EQ(host.printer.sharedFileName, QStringLiteral("Purchase_P-12.pdf"));
}
