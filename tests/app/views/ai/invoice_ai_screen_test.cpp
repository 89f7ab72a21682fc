/*
 * Tests for the AI invoice reader screen and the DocumentExtractionService behind it. Bills are
 * read from PDF, PNG, text and JSON, their fields and product picks are reviewed, and audit and
 * error messages are checked. Posting goes through a confirm dialog into purchases, vendors and
 * stock batches. The tests also cover the verified cloud reader with its offline fallback, and OCR
 * running off the UI thread. The fixture resets settings and secure storage and initialises
 * settings. It clears the cloud-reader hook before and after each test. Its helpers write fixture
 * files into a temporary directory, fake a verified cloud provider, read the latest toast, and
 * pick combo items.
 */
#include "components/message_box.h"
#include "components/toast.h"
#include "models/model_parsing.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/invoice/document_extraction_service.h"
#include "services/ai/invoice/invoice_text_parser.h"
#include "services/secure_storage_service.h"
#include "support/app_look.h"
#include "support/invoice_fixtures.h"
#include "support/ledger_fixture.h"
#include "support/run_task.h"
#include "support/test_engine.h"
#include "views/ai/invoice_ai_screen.h"
#include "views/main_layout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace fx = invoice_fixtures;

namespace {

class InvoiceScreenTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        // Settings are initialised before any screen is opened, so the mode chip has settled
        // settings to read.
        runTask(AiSettingsService::instance().init());
        // An empty hook leaves no cloud stub from an earlier test in place.
        DocumentExtractionService::instance().setCloudReaderForTesting({});
    }
    void TearDown() override
    {
        DocumentExtractionService::instance().setCloudReaderForTesting({});
        AiSettingsService::resetForTesting();
        SecureStorageService::resetForTesting();
        LedgerTest::TearDown();
    }
    // Unlike a load-on-open screen, nothing happens until a test calls extract(), so nothing is
    // awaited here.
    std::unique_ptr<InvoiceAiScreen> open()
    {
        auto screen = std::make_unique<InvoiceAiScreen>([this](const QString &route) { routes << route; });
        screen->resize(1280, 900);
        screen->show();
        return screen;
    }
    // Always writes invoice.pdf, so each call overwrites the previous file.
    QString pdf(const fx::Invoice &invoice)
    {
        const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
        EXPECT_TRUE(fx::writePdf(invoice, path));
        return path;
    }
    // The file is flushed and closed when f is destroyed at return, before the caller hands the
    // path to the reader.
    QString text(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    }
    // Saves hybrid-cloud settings for the provider, then marks the connection as verified
    // directly, so no network call is made. The endpoint is on localhost.
    void verifyCloud(AiProviderType provider)
    {
        AiSettingsService::SaveRequest request;
        request.provider = provider;
        request.mode = AiMode::hybridCloud;
        request.apiEndpoint = QStringLiteral("http://127.0.0.1:9/v1");
        request.modelName = QStringLiteral("model");
        request.apiKey = QStringLiteral("key");
        runTask(AiSettingsService::instance().saveSettings(request));
        AiSettingsService::instance().setConnectionState(provider, AiConnectionState::connectedVerified);
        ASSERT_TRUE(AiSettingsService::instance().isCloudVerified());
    }
    // Looks across the whole window, where toasts appear, and returns the newest one. Returns an
    // empty string if there is none.
    static QString lastToast(QWidget *screen)
    {
        const auto toasts = screen->window()->findChildren<Toast *>();
        return toasts.isEmpty() ? QString() : toasts.last()->text();
    }
    // Selects the first item whose text starts with the prefix. activated is emitted by hand
    // because setCurrentIndex only emits currentIndexChanged, while activated is sent on user
    // choice. If no item matches, a non-fatal failure is recorded.
    static void choose(QComboBox *combo, const QString &startsWith)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(startsWith)) {
                combo->setCurrentIndex(i);
                emit combo->activated(i);
                return;
            }
        ADD_FAILURE() << "no item " << startsWith.toStdString();
    }

    TestEngine host;
    // Removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
    QStringList routes;
};

} // namespace

TEST_F(InvoiceScreenTest, ARenderedPdfIsReviewedPickedAndPostedWithANewSeller)
{
    const fx::Invoice truth = fx::gstTaxInvoice();
    // Units differ so the posted stock lines can be checked per product. Three more products give
    // the remaining lines something to be picked against.
    const std::int64_t toor = addProduct(QStringLiteral("Toor Dal"), QStringLiteral("kg"));
    const std::int64_t rice = addProduct(QStringLiteral("Basmati Rice"), QStringLiteral("bag"));
    for (const QString &name :
         {QStringLiteral("Sunflower Oil"), QStringLiteral("Sugar"), QStringLiteral("Turmeric")})
        addProduct(name);
    const auto screen = open();
    // With no cloud verified, the reader uses local OCR.
    EXPECT_EQ(screen->modeChip()->text(), QStringLiteral("Local Deterministic OCR"));
    runTask(screen->extract(pdf(truth)));
    ASSERT_TRUE(screen->current());
    EXPECT_TRUE(screen->reviewCard()->isVisible());
    EXPECT_EQ(screen->supplierField()->text(), truth.supplier);
    EXPECT_EQ(screen->numberField()->text(), truth.number);
    // The printed date is normalised to ISO form.
    EXPECT_EQ(screen->dateField()->text(), QStringLiteral("2025-03-05"));
    // The total is shown with two decimals.
    EXPECT_EQ(screen->grandTotalField()->text(), QString::number(truth.total, 'f', 2));
    // "Toor Dal" and "Sugar" match exactly; "Basmati Rice 1121" only suggests "Basmati Rice".
    const auto &items = screen->current()->items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].matchedProductId, toor);
    EXPECT_FALSE(items[0].matchedProductId);
    EXPECT_EQ(items[0].suggestedProductId, rice);
    EXPECT_TRUE(screen->auditCard()->isVisible());
    EXPECT_TRUE(
        screen->auditText().contains(QStringLiteral("confirm the suggested product \"Basmati Rice\"")));
    EXPECT_TRUE(screen->auditText().contains(QStringLiteral("is not registered in your Suppliers list")));

    // Posting is blocked while lines have no product.
    screen->confirmAndSave();
    // Unmatched lines block posting with a toast before any confirm dialog opens.
    EXPECT_TRUE(lastToast(screen.get()).startsWith(QStringLiteral("Resolve the")));
    EXPECT_EQ(screen->window()->findChild<MessageBox *>(), nullptr);

    choose(screen->productPicker(0), QStringLiteral("Suggested:"));
    choose(screen->productPicker(2), QStringLiteral("Sunflower Oil"));
    choose(screen->productPicker(4), QStringLiteral("Turmeric"));
    EXPECT_TRUE(screen->current()->errors.isEmpty()) << screen->auditText().toStdString();
    EXPECT_EQ(screen->current()->items[0].matchedProductId, rice);

    screen->confirmAndSave();
    auto *box = screen->window()->findChild<MessageBox *>();
    ASSERT_NE(box, nullptr);
    // The dialog names the invoice number, seller and total before anything is written.
    EXPECT_TRUE(box->text().startsWith(
        QStringLiteral("Confirm posting of Purchase Invoice \"SBT/24-25/0117\" from "
                       "\"Sri Balaji Traders\" for ₹34574.93 to live business records?")));
    EXPECT_EQ(box->buttonTexts(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Confirm && Save")}));
    box->choose(QStringLiteral("Confirm && Save"));
    // Flushes deferred deletes so the closed dialog is gone before routes and toasts are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(routes, QStringList{QStringLiteral("/purchases")});
    EXPECT_EQ(lastToast(screen.get()),
              QStringLiteral("Invoice SBT/24-25/0117 posted successfully as Purchase record!"));

    const Rows bill =
        db().rawQuery(QStringLiteral("SELECT p.*, v.name AS vendor, v.gst_number, v.notes AS vnotes "
                                     "FROM purchases p JOIN vendors v ON v.id = p.vendor_id"));
    // The unknown seller was created as a vendor with the invoice GSTIN and an auto-created note.
    // The bill is posted on credit as Pending.
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(asString(bill[0].value(u"vendor")), truth.supplier);
    EXPECT_EQ(asString(bill[0].value(u"gst_number")), truth.gstin);
    EXPECT_EQ(asString(bill[0].value(u"vnotes")), QStringLiteral("Auto-created from AI Invoice Reader"));
    EXPECT_EQ(asString(bill[0].value(u"payment_status")), QStringLiteral("Pending"));
    EXPECT_EQ(asString(bill[0].value(u"payment_method")), QStringLiteral("invoice_credit"));
    EXPECT_TRUE(asString(bill[0].value(u"purchase_date")).startsWith(QStringLiteral("2025-03-05")));
    EXPECT_DOUBLE_EQ(asDouble(bill[0].value(u"total_amount")), truth.total);
    EXPECT_DOUBLE_EQ(asDouble(bill[0].value(u"tax")), truth.tax);
    // One stock batch per invoice line.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches")), 5.0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT remaining_quantity FROM stock_batches WHERE product_id = ?"), {toor}),
        25.0);
}

TEST_F(InvoiceScreenTest, DuplicateNumberAndBadDateBlockPosting)
{
    const std::int64_t vendor = addVendor(QStringLiteral("Lakshmi Agencies"));
    const std::int64_t product = addProduct(QStringLiteral("Jaggery Blocks"));
    // An existing purchase already uses invoice number 4521 for this vendor.
    db().savePurchaseTransaction(purchase(vendor, QStringLiteral("4521"), QStringLiteral("2025-01-01"),
                                          {purchaseLine(product, 1, 10)}),
                                 {purchaseLine(product, 1, 10)});
    const auto screen = open();
    runTask(
        screen->extract(text(QStringLiteral("bill.txt"), "Lakshmi Agencies\nBill No. 4521\nDate: 12-01-2025\n"
                                                         "Particulars   Qty   Rate   Amount\n"
                                                         "Jaggery Blocks   30   62.00   1,860.00\n"
                                                         "Total   1,860.00\n")));
    ASSERT_TRUE(screen->current());
    // The seller name matches a vendor exactly, so it is matched, not just suggested.
    EXPECT_EQ(screen->current()->matchedVendorId, vendor);
    EXPECT_TRUE(screen->auditText().contains(
        QStringLiteral("Invoice number \"4521\" already exists in recorded purchases (ID #1).")));
    // The duplicate error blocks posting, so no dialog opens.
    screen->confirmAndSave();
    EXPECT_EQ(screen->window()->findChild<MessageBox *>(), nullptr);

    screen->numberField()->setText(QStringLiteral("4521-B"));
    // setText does not emit textEdited, which fires only on user edits, so the signal is emitted
    // by hand to rerun validation.
    emit screen->numberField()->textEdited(screen->numberField()->text());
    EXPECT_TRUE(screen->current()->errors.isEmpty()) << screen->auditText().toStdString();
    screen->dateField()->setText(QStringLiteral("12/01/2025"));
    emit screen->dateField()->textEdited(screen->dateField()->text());
    screen->confirmAndSave();
    // The date check runs at save time and wants YYYY-MM-DD, so a slash date is refused even
    // though the audit errors are clear.
    EXPECT_EQ(lastToast(screen.get()), QStringLiteral("Invoice date must be YYYY-MM-DD"));
    EXPECT_EQ(screen->window()->findChild<MessageBox *>(), nullptr);

    // Quantity edits recompute the line and the totals.
    screen->dateField()->setText(QStringLiteral("2025-01-12"));
    emit screen->dateField()->textEdited(screen->dateField()->text());
    screen->quantityField(0)->setText(QStringLiteral("0"));
    emit screen->quantityField(0)->textEdited(QStringLiteral("0"));
    // The single line now has quantity 0, so the line total and the grand total both drop to 0.00.
    EXPECT_EQ(screen->grandTotalField()->text(), QStringLiteral("0.00"));
    screen->confirmAndSave();
    // Line numbers in messages count from 1.
    EXPECT_EQ(lastToast(screen.get()), QStringLiteral("Line 1: please enter a valid positive quantity"));
}

TEST_F(InvoiceScreenTest, ASubstringSellerIsOnlyASuggestion)
{
    const std::int64_t srinivasa = addVendor(QStringLiteral("Srinivasa Rao Traders"));
    addProduct(QStringLiteral("Rice"));
    const auto screen = open();
    runTask(screen->extract(text(QStringLiteral("inv.json"),
                                 R"({"supplier_name":"Rao","invoice_number":"R-1","invoice_date":"2025-02-01",
                                     "items":[{"description":"Rice","quantity":2,"unit_price":50}]})")));
    ASSERT_TRUE(screen->current());
    EXPECT_EQ(screen->supplierField()->text(), QStringLiteral("Rao"));
    // "Rao" is only a substring of the stored name, so it becomes a suggestion and matchedVendorId
    // stays empty.
    EXPECT_EQ(screen->current()->supplierSuggestion, QStringLiteral("Srinivasa Rao Traders"));
    EXPECT_FALSE(screen->current()->matchedVendorId);
    auto *use = screen->findChild<QPushButton *>(QStringLiteral("useSuggestedSeller"));
    ASSERT_NE(use, nullptr);
    EXPECT_TRUE(use->isVisible());
    // Accepting the suggestion links the existing vendor.
    use->click();
    EXPECT_EQ(screen->current()->matchedVendorId, srinivasa);
}

// Calls post() directly, without the screen, to see what a ledger refusal leaves behind.
TEST_F(InvoiceScreenTest, AFailedSaveLeavesNoOrphanSeller)
{
    addProduct(QStringLiteral("Rice"));
    auto &service = DocumentExtractionService::instance();
    ExtractedInvoiceData data;
    data.supplierName = QStringLiteral("New Seller Co");
    data.invoiceNumber = QStringLiteral("N-1");
    data.invoiceDate = QDate(2025, 1, 1);
    ExtractedInvoiceItem line;
    line.description = QStringLiteral("Rice");
    line.quantity = 1;
    line.unitPrice = 10;
    line.total = 10;
    line.matchedProductId = 9999; // no such product: the ledger refuses
    data.items = {line};
    const double sellers = scalar(QStringLiteral("SELECT COUNT(*) FROM vendors"));
    const auto outcome = service.post(data, QStringLiteral("x.pdf"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("9999"))) << outcome.message.toStdString();
    // The vendor count is unchanged although the seller is new, so creating it is undone along
    // with the refused purchase.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM vendors")), sellers);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM purchases")), 0.0);
}

TEST_F(InvoiceScreenTest, LineAndInvoiceArithmeticAreCheckedAndAnEmptyDescriptionMatchesNothing)
{
    addProduct(QStringLiteral("Rice"));
    auto &service = DocumentExtractionService::instance();
    ExtractedInvoiceData data = invoice_parser::readJson(nlohmann::ordered_json::parse(
        R"({"supplier_name":"A","invoice_number":"A-1","invoice_date":"2025-01-01","total_amount":250,
            "items":[{"description":"Rice","quantity":3,"unit_price":100,"total":250},{"description":"","quantity":1,"unit_price":5}]})"));
    data.items[0].total = 250; // as printed
    service.enrichAndValidate(data);
    // The line is recomputed to 3 × 100 = 300, and the invoice becomes 300 + 1 × 5 = 305 against
    // the printed 250.
    EXPECT_DOUBLE_EQ(data.items[0].total, 300.0);
    EXPECT_DOUBLE_EQ(data.totalAmount, 305.0);
    EXPECT_TRUE(
        data.warnings.join(QLatin1Char('\n')).contains(QStringLiteral("Calculated sum (₹305.00) adjusted")));
    EXPECT_FALSE(data.items[1].matchedProductId);
    // An empty description yields neither a match nor a suggestion.
    EXPECT_FALSE(data.items[1].suggestedProductId);
    EXPECT_TRUE(data.errors.contains(QStringLiteral("Line 2: the description is missing")));
}

TEST_F(InvoiceScreenTest, TheVerifiedCloudIsUsedForImagesWithItsNameAndFallsBackWithAWarning)
{
    verifyCloud(AiProviderType::openAi);
    addProduct(QStringLiteral("Rice"));
    const auto screen = open();
    // A verified provider changes the chip to that provider's cloud OCR.
    EXPECT_EQ(screen->modeChip()->text(), QStringLiteral("OpenAI Cloud OCR"));
    QStringList mimes;
    bool fail = false;
    // The stub records each uploaded MIME type and throws when fail is set. Otherwise it returns a
    // fixed invoice. mimes and fail are captured by reference so the test can steer and inspect
    // it.
    DocumentExtractionService::instance().setCloudReaderForTesting(
        [&](QByteArray, QString mime) -> QCoro::Task<nlohmann::ordered_json> {
            mimes << mime;
            if (fail)
                throw std::runtime_error("quota exceeded");
            co_return nlohmann::ordered_json::parse(
                R"({"supplier_name":"Cloud Traders","invoice_number":"C-9","invoice_date":"2025-02-02",
                    "items":[{"description":"Rice","quantity":4,"unit_price":25}],"total_amount":100})");
        });
    const QString png = dir.filePath(QStringLiteral("bill.png"));
    ASSERT_TRUE(fx::writePng(fx::simpleBill(), png, 200));
    runTask(screen->extract(png));
    ASSERT_TRUE(screen->current());
    // The PNG is uploaded once as image/png, and the result is tagged with the method and the
    // provider name.
    EXPECT_EQ(mimes, QStringList{QStringLiteral("image/png")});
    EXPECT_EQ(screen->current()->method, QStringLiteral("cloud"));
    EXPECT_EQ(screen->current()->source, QStringLiteral("OpenAI"));
    EXPECT_EQ(screen->supplierField()->text(), QStringLiteral("Cloud Traders"));

    // OpenAI's adapter cannot take a PDF: the offline reader reads it, and says so.
    runTask(screen->extract(pdf(fx::simpleBill())));
    // The PDF is not uploaded. It is read from its text, and the audit says the offline reader was
    // used.
    EXPECT_EQ(mimes.size(), 1);
    EXPECT_EQ(screen->current()->method, QStringLiteral("pdf-text"));
    EXPECT_TRUE(
        screen->auditText().contains(QStringLiteral("The values below come from the offline reader.")));

    // A failing provider: the same fallback.
    fail = true;
    runTask(screen->extract(png));
    EXPECT_EQ(mimes.size(), 2);
    // The upload is tried and fails, then local OCR reads the image itself, which yields the
    // fixture's real seller.
    EXPECT_EQ(screen->current()->method, QStringLiteral("ocr"));
    EXPECT_EQ(screen->supplierField()->text(), QStringLiteral("Lakshmi Agencies"));
    EXPECT_TRUE(screen->auditText().contains(QStringLiteral("Cloud AI extraction failed (quota exceeded)")));

    // Text is never uploaded.
    runTask(screen->extract(text(QStringLiteral("t.txt"), "Bill No. 77\nRice  2  10.00  20.00\n")));
    // A text file goes straight to the parser, so the count stays at 2.
    EXPECT_EQ(mimes.size(), 2);
}

TEST_F(InvoiceScreenTest, OcrRunsOffTheUiThreadSoTheWindowKeepsAnswering)
{
    const auto screen = open();
    const QString png = dir.filePath(QStringLiteral("bill.png"));
    ASSERT_TRUE(fx::writePng(fx::gstTaxInvoice(), png, 200));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // Ticks every 20 ms; they only arrive while the event loop runs.
    timer.start(20);
    // The task runs to its first suspension, so the busy state and the disabled file button are
    // visible before it is awaited.
    QCoro::Task<> task = screen->extract(png);
    EXPECT_TRUE(screen->isExtracting());
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("selectFile"))->isEnabled());
    // Drives the task to completion, spinning the event loop.
    runTask(std::move(task));
    EXPECT_FALSE(screen->isExtracting());
    ASSERT_TRUE(screen->current());
    EXPECT_EQ(screen->current()->items.size(), 5u);
    // OCR takes well over a second; the event loop ran all along.
    EXPECT_GT(ticks, 10);
}

TEST_F(InvoiceScreenTest, TheShellRoutesToTheReader)
{
    // Route resolution is checked statically, without building the shell.
    EXPECT_EQ(MainLayout::resolveRoute(QStringLiteral("/ai_invoice")).screen, Screen::aiInvoice);
}

// Screenshots of the reader inside the shell, for looking at it: run with
// --gtest_also_run_disabled_tests --gtest_filter='*InvoiceShots*' and INVOICE_SHOTS=<folder>.
TEST_F(InvoiceScreenTest, DISABLED_InvoiceShots)
{
    // Falls back to the system temp folder when INVOICE_SHOTS is unset.
    const QString out = qEnvironmentVariable("INVOICE_SHOTS", QDir::tempPath());
    AppLook look;
    for (const QString &name : {QStringLiteral("Toor Dal"), QStringLiteral("Sugar"),
                                QStringLiteral("Basmati Rice"), QStringLiteral("Refined Sunflower Oil"),
                                QStringLiteral("Groundnut Oil Tin"), QStringLiteral("Jaggery Blocks")})
        addProduct(name);
    addVendor(QStringLiteral("Lakshmi Traders"));
    MainLayout shell;
    shell.resize(1440, 1000);
    shell.show();
    shell.navigate(QStringLiteral("/ai_invoice"));
    auto *screen = qobject_cast<InvoiceAiScreen *>(shell.currentScreen());
    ASSERT_NE(screen, nullptr);
    // Lets pending paints and the 50 ms wait settle, then saves a grab of the whole shell into the
    // output folder.
    auto shoot = [&](const QString &file) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
        ASSERT_TRUE(shell.grab().save(QDir(out).filePath(file)));
    };
    shoot(QStringLiteral("invoice_0_empty.png"));
    const QString pdfPath = dir.filePath(QStringLiteral("SBT-0117.pdf"));
    ASSERT_TRUE(fx::writePdf(fx::gstTaxInvoice(), pdfPath));
    runTask(screen->extract(pdfPath));
    shoot(QStringLiteral("invoice_1_pdf.png"));
    const QString png = dir.filePath(QStringLiteral("lakshmi-bill-200dpi.png"));
    ASSERT_TRUE(fx::writePng(fx::simpleBill(), png, 200));
    // Also saves the fixture images themselves next to the screenshots.
    fx::writePng(fx::simpleBill(), QDir(out).filePath(QStringLiteral("fixture_simple_bill_200dpi.png")), 200);
    fx::writePng(fx::gstTaxInvoice(), QDir(out).filePath(QStringLiteral("fixture_gst_invoice_200dpi.png")),
                 200);
    runTask(screen->extract(png));
    shoot(QStringLiteral("invoice_2_png.png"));
    // Takes the suggestion for each of the first three lines that has both a picker and a
    // suggested product.
    for (int i = 0; i < 3; ++i)
        if (screen->productPicker(i) &&
            screen->current()->items[static_cast<std::size_t>(i)].suggestedProductId)
            choose(screen->productPicker(i), QStringLiteral("Suggested:"));
    shoot(QStringLiteral("invoice_3_png_picked.png"));
    choose(screen->productPicker(2), QStringLiteral("Jaggery"));
    screen->supplierField()->setText(QStringLiteral("Lakshmi Agencies"));
    // Saving here opens the confirm dialog, captured in the last shot.
    screen->confirmAndSave();
    shoot(QStringLiteral("invoice_4_confirm.png"));
}
