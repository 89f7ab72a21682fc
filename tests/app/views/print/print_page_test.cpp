/*
 * Covers the print page's bill list (paging and filters), payment correction from the list, the
 * preview that prints and saves through the platform, and the bill_files writer. The fixture seeds
 * one purchase and twenty sales, each of 2 × 30 = 60. Only the last sale is paid, 60 at once, so
 * the list holds 21 bills and exactly one sale has a payment. TestEngine supplies a printer double
 * whose recorded fields and share flag the preview test reads and sets.
 */
#include "components/message_box.h"
#include "components/search_field.h"
#include "controllers/print_controller.h"
#include "services/print/bill_files.h"
#include "support/ledger_fixture.h"
#include "support/test_engine.h"
#include "views/main_layout.h"
#include "views/print/print_page.h"
#include "views/print/print_preview_page.h"
#include "views/shared/add_payment_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

class PrintPageTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        const auto vendor = addVendor(QStringLiteral("Ravi Farms"));
        const auto buyer = addCustomer(QStringLiteral("Meena Stores"));
        const auto rice = addProduct(QStringLiteral("Rice"));
        buy(vendor, rice, 500, 10);
        // Invoice numbers run from 101 to 120 under the same prefix. The i == 20 bill is the one
        // paid in full at once.
        for (int i = 1; i <= 20; ++i) {
            const auto line = saleLine(rice, 2, 30);
            db().saveSaleTransaction(sale(buyer, QStringLiteral("KT/24-25/%1").arg(100 + i),
                                          QStringLiteral("2026-01-15"), {line}, i == 20 ? 60.0 : 0.0),
                                     {line});
        }
    }
};

} // namespace

TEST_F(PrintPageTest, PagerAndFiltersOnTheScreen)
{
    PrintPage page;
    page.resize(1280, 800);
    page.show();
    // 21 is the twenty sales plus the one purchase. At eight rows per page this gives three pages.
    EXPECT_EQ(page.controller().totalCount(), 21);
    EXPECT_EQ(page.pagerText(), QStringLiteral("Showing 1\u20138 of 21"));
    EXPECT_EQ(page.pagerButtons(), (QStringList{"Previous", "1", "2", "3", "Next"}));
    // Page 3 holds rows 17 to 21, which is 5 rows.
    page.controller().setPage(3);
    EXPECT_EQ(page.pagerText(), QStringLiteral("Showing 17\u201321 of 21"));
    EXPECT_EQ(page.model().rowCount(), 5);

    // A minimum of 100 leaves only the purchase, since each sale is 60. Text that is not a number
    // drops the filter, and all 21 bills return.
    page.minAmount()->setText(QStringLiteral("100"));
    EXPECT_EQ(page.controller().totalCount(), 1); // the purchase of 5,000
    page.minAmount()->setText(QStringLiteral("abc"));
    EXPECT_EQ(page.controller().totalCount(), 21);
    // Among invoice numbers 101 to 120, only 120 contains "24-25/12", and its row shows the 60
    // total.
    page.invoiceSearch()->setText(QStringLiteral("24-25/12"));
    page.invoiceSearch()->flush();
    EXPECT_EQ(page.controller().totalCount(), 1);
    EXPECT_EQ(page.model().index(0, 6).data().toString(), QStringLiteral("\u20B960"));
}

TEST_F(PrintPageTest, PaymentCorrectionFromTheList)
{
    MainLayout shell;
    shell.resize(1280, 800);
    shell.show();
    // The page is reached through the shell's router, so the dialogs it opens are children of the
    // shell.
    shell.navigate(QStringLiteral("/print"));
    auto *page = qobject_cast<PrintPage *>(shell.currentScreen());
    ASSERT_NE(page, nullptr);
    // The newest bill (KT/24-25/120) was paid 60 at once: its one payment opens for correction.
    page->_editPaymentForTransaction(page->model().rowAt(0));
    // The correction dialog is found as a child of the shell. Setting 45 and saving replaces that
    // bill's single payment of 60.
    auto *dialog = shell.findChild<AddPaymentDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->amountField()->setText(QStringLiteral("45"));
    ASSERT_TRUE(dialog->save());
    // The confirmation box must be dismissed, and the deferred deletes flushed, before the
    // controller's list reflects the new paid amount.
    shell.findChild<MessageBox *>()->choose(QStringLiteral("OK"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->controller().transactions().front().paidAmount, 45.0);

    // A bill without payments says so.
    page->_editPaymentForTransaction(page->model().rowAt(1));
    // Row 1 is a sale saved with 0 paid, so a message box appears instead of a dialog.
    auto *box = shell.findChild<MessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("No payment records found for this transaction."));
}

TEST_F(PrintPageTest, PreviewPrintsAndSavesThroughThePlatform)
{
    // The TestEngine is declared first, so it outlives the shell and the preview during teardown.
    TestEngine host;
    MainLayout shell;
    shell.resize(1280, 800);
    shell.show();
    shell.navigate(QStringLiteral("/print"));
    auto *page = qobject_cast<PrintPage *>(shell.currentScreen());
    const TransactionSummary first = page->model().rowAt(0);
    page->preview(0);
    ASSERT_EQ(page->controller().errorMessage(), QString());
    EXPECT_EQ(first.invoiceNumber, QStringLiteral("KT/24-25/120"));
    auto *preview = shell.findChild<PrintPreviewPage *>();
    ASSERT_NE(preview, nullptr);
    // Rendering is waited on for up to 15 seconds, ending in either the ready or the failed state.
    // The next assert reports the error text if it failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isReady() || preview->isFailed(); }, 15000));
    ASSERT_TRUE(preview->isReady()) << preview->errorText().toStdString();
    EXPECT_GE(preview->pageCount(), 1);

    runTask(preview->_printPdf());
    // The print job is named after the bill type and invoice number, and the document sent starts
    // with the PDF header.
    EXPECT_EQ(host.printer.printedJobName, QStringLiteral("Sale Bill KT/24-25/120"));
    EXPECT_TRUE(host.printer.printedDocument.startsWith("%PDF"));

    // Declined: nothing written anywhere.
    host.printer.shareAccepted = false;
    // With the share declined, the share call still happens once but no document is recorded.
    runTask(preview->_savePdf());
    EXPECT_EQ(host.printer.shareCalls, 1);
    EXPECT_TRUE(host.printer.sharedDocument.isEmpty());
    host.printer.shareAccepted = true;
    runTask(preview->_savePdf());
    // The slashes in the invoice number become underscores in the saved file name.
    EXPECT_EQ(host.printer.sharedFileName, QStringLiteral("Sale_KT_24-25_120.pdf"));
}

TEST(BillFilesTest, TheFirstWritableFolderTakesTheFileWhole)
{
    QTemporaryDir root;
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    // A plain file at the first folder's path makes that folder unusable, so the writer must fall
    // through to the second path.
    QFile file(blocked); // a file where a folder should be: nothing can be created inside it
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString downloads = root.filePath(QStringLiteral("Downloads"));
    const QString path = bill_files::writeToFirstWritableFolder(
        "%PDF-1.4 test", QStringLiteral("Sale_KT_24-25_118.pdf"), {blocked, downloads});
    // The file lands in the "Downloads" folder under its given name, and the bytes are written
    // whole.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(downloads).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Sale_KT_24-25_118.pdf"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4 test"));
    // When every folder fails, a std::runtime_error is thrown. A name that climbs out of the
    // folder with "../" is refused with std::invalid_argument.
    EXPECT_THROW(bill_files::writeToFirstWritableFolder("x", QStringLiteral("a.pdf"), {blocked}),
                 std::runtime_error);
    EXPECT_THROW(bill_files::writeToFirstWritableFolder("x", QStringLiteral("../a.pdf"), {downloads}),
                 std::invalid_argument);
}
