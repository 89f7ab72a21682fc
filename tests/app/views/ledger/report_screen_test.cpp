/*
 * Exercises the report screen across its sales, purchase, stock, profit and edit-log reports,
 * checking table cells, cell colours, summary tiles, empty-page texts, card columns by width and
 * how failed loads are reported. Data is seeded through the LedgerTest helpers with the clock
 * pinned to one instant; data added after the screen is open only shows after controller().load().
 * The search text belongs to the screen rather than to one report. It carries across selectReport
 * and narrows both the rows and the tiles of whichever report is shown.
 */
#include "components/app_theme.h"
#include "components/list_page.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "components/toast.h"
#include "support/ledger_fixture.h"
#include "views/reports/report_screen.h"

#include <QDate>

#include <memory>

namespace {

using Kind = ReportController::Kind;

class ReportScreenTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // One fixed clock reading keeps the formatted bill dates the same on every run.
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 10), QTime(12, 0))}; });
    }
    // The width is a parameter because the number of card columns depends on it; the height stays
    // fixed.
    std::unique_ptr<ReportScreen> open(int width = 1280)
    {
        auto screen = std::make_unique<ReportScreen>();
        screen->resize(width, 800);
        screen->show();
        return screen;
    }
    // Reads one column from top to bottom, in the model's row order.
    static QStringList column(const ListTableModel &model, int c)
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.cellAt(r, c).text;
        return texts;
    }
    // Formats each tile as title, colon, value, in tile order, so all tiles compare as one list.
    static QStringList tiles(const ReportScreen &screen)
    {
        QStringList values;
        for (const StatCard *tile : screen.tiles())
            values << tile->title() + QStringLiteral(": ") + tile->value();
        return values;
    }
    // Sets the text and flushes it, so the filter is applied before the caller reads the model or
    // the tiles.
    static void search(ReportScreen &screen, const QString &text)
    {
        screen.searchField()->setText(text);
        screen.searchField()->flush();
    }
};

} // namespace

TEST_F(ReportScreenTest, SalesAndPurchaseReportsNarrowedByTheSearch)
{
    const auto ravi = addVendor(QStringLiteral("Ravi Farms"));
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    const auto inv = addCustomer(QStringLiteral("Inv-00 Wholesale"));
    const auto rice = addProduct(QStringLiteral("Basmati Rice"));
    // Buying 100 at 10 costs 1000, and the purchase tiles below show it recorded with nothing
    // paid.
    buy(ravi, rice, 100, 10);
    // The same one-unit line at 100 backs all three sales: INV-001 paid 100, CASH-7 paid 40 and
    // B-9 with no payment given.
    const auto line = saleLine(rice, 1, 100);
    db().saveSaleTransaction(
        sale(meena, QStringLiteral("INV-001"), QStringLiteral("2026-01-09"), {line}, 100), {line});
    db().saveSaleTransaction(sale(meena, QStringLiteral("CASH-7"), QStringLiteral("2026-01-08"), {line}, 40),
                             {line});
    db().saveSaleTransaction(sale(inv, QStringLiteral("B-9"), QStringLiteral("2026-01-07"), {line}), {line});

    auto screen = open();
    ASSERT_EQ(screen->body(), ListPage::Body::Table);
    EXPECT_TRUE(screen->card(Kind::Sales)->isSelected());
    EXPECT_EQ(screen->searchField()->placeholderText(), QStringLiteral("Search within Sales report..."));
    // Totals: 3 bills invoice 300, collect 100 + 40 = 140 and leave 0 + 60 + 100 = 160 due.
    EXPECT_EQ(tiles(*screen),
              (QStringList{"Sales Count: 3", "Total Invoiced: \u20B9300.00", "Total Collected: \u20B9140.00",
                           "Outstanding Due: \u20B9160.00"}));
    const ListTableModel &m = screen->model(Kind::Sales);
    // Rows run newest first by bill date.
    EXPECT_EQ(column(m, 0), (QStringList{"INV-001", "CASH-7", "B-9"}));
    EXPECT_EQ(column(m, 1), (QStringList{"09 Jan 2026", "08 Jan 2026", "07 Jan 2026"}));
    EXPECT_EQ(column(m, 5), (QStringList{"\u20B90.00", "\u20B960.00", "\u20B9100.00"}));
    // A fully paid row uses the success colour; a part due and the UNPAID status use the warning
    // text colour.
    EXPECT_EQ(m.cellAt(0, 5).color, AppTheme::success());
    EXPECT_EQ(m.cellAt(1, 5).color, AppTheme::warningText());
    EXPECT_EQ(column(m, 6), (QStringList{"PAID", "PARTIAL", "UNPAID"}));
    EXPECT_EQ(m.cellAt(0, 6).color, AppTheme::success());
    EXPECT_EQ(m.cellAt(2, 6).color, AppTheme::warningText());

    // The invoice number or the buyer's name, in any letter case; tiles follow the rows.
    search(*screen, QStringLiteral("inv-00"));
    // INV-001 matches by its number and B-9 by its buyer, Inv-00 Wholesale; CASH-7 matches
    // neither.
    EXPECT_EQ(column(m, 0), (QStringList{"INV-001", "B-9"}));
    EXPECT_EQ(tiles(*screen),
              (QStringList{"Sales Count: 2", "Total Invoiced: \u20B9200.00", "Total Collected: \u20B9100.00",
                           "Outstanding Due: \u20B9100.00"}));

    // The search stays when the report changes; purchases are searched by number and seller.
    screen->selectReport(Kind::Purchase);
    EXPECT_EQ(screen->searchField()->placeholderText(), QStringLiteral("Search within Purchase report..."));
    // The carried-over search matches no purchase, so the page is empty with the purchase wording.
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);
    EXPECT_EQ(screen->emptyText(), QStringLiteral("No purchase records found"));
    // Upper-case RAVI finds Ravi Farms: 100 × 10 = 1000 billed, nothing disbursed and all 1000
    // payable.
    search(*screen, QStringLiteral("RAVI"));
    EXPECT_EQ(screen->model(Kind::Purchase).rowCount(), 1);
    EXPECT_EQ(tiles(*screen), (QStringList{"Purchases Count: 1", "Total Billed: \u20B91,000.00",
                                           "Total Disbursed: \u20B90.00", "Payables Due: \u20B91,000.00"}));
}

TEST_F(ReportScreenTest, StockAndProfitReports)
{
    // The screen opens before any data exists, so the profit report starts empty.
    auto screen = open();
    // Nothing sold yet: the margin is 0.0%.
    screen->selectReport(Kind::Profit);
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);
    EXPECT_EQ(screen->emptyText(), QStringLiteral("No profit records available"));
    EXPECT_EQ(tiles(*screen).last(), QStringLiteral("Net Margin: 0.0%"));

    const auto ravi = addVendor(QStringLiteral("Ravi Farms"));
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    const auto rice = addProduct(QStringLiteral("Basmati Rice"));
    const auto dal = addProduct(QStringLiteral("Toor Dal"), QStringLiteral("bag"));
    // Costs per unit: 50 for rice and 20 a bag for dal.
    buy(ravi, rice, 10, 50);
    buy(ravi, dal, 4, 20);
    // Rice sells 2 at 80, taking 160 against a cost of 100 for a profit of 60. Dal sells 1.5 bags
    // at 10, taking 15 against 30 for a loss of 15.
    const auto gain = saleLine(rice, 2, 80);
    const auto loss = saleLine(dal, 1.5, 10, QStringLiteral("bag"));
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-1"), QStringLiteral("2026-01-05"), {gain, loss}),
                             {gain, loss});
    // The screen read the store when it opened, so the new bill only appears after an explicit
    // reload.
    screen->controller().load();
    const ListTableModel &m = screen->model(Kind::Profit);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(column(m, 3), (QStringList{"Basmati Rice", "Toor Dal"}));
    // Profit quantities keep the line's unit in lower case, unlike the stock report's KG below.
    EXPECT_EQ(column(m, 4), (QStringList{"2.0 kg", "1.5 bag"}));
    EXPECT_EQ(column(m, 7), (QStringList{"\u20B960.00", "\u20B9-15.00"}));
    EXPECT_EQ(m.cellAt(0, 7).color, AppTheme::success());
    // A negative profit uses the strong error colour and is written with the minus after the rupee
    // sign.
    EXPECT_EQ(m.cellAt(1, 7).color, AppTheme::errorStrong());
    // Revenue 175, cost 130, profit 45: the loss lowers the profit.
    EXPECT_EQ(tiles(*screen), (QStringList{"Gross Revenue: \u20B9175.00", "FIFO Inward Cost: \u20B9130.00",
                                           "Realized Gross Profit: \u20B945.00", "Net Margin: 25.7%"}));
    // The margin is profit over revenue: 45 / 175 = 25.7% above. Narrowed to the dal line it is
    // −15 / 15 = −100.0%, so the tiles are recomputed from the matching rows.
    search(*screen, QStringLiteral("toor"));
    EXPECT_EQ(tiles(*screen).last(), QStringLiteral("Net Margin: -100.0%"));

    // The toor search carries over until it is replaced. Rice has 10 − 2 = 8 units left, valued at
    // the purchase price of 50 for 400.
    screen->selectReport(Kind::Stock);
    search(*screen, QStringLiteral("rice"));
    EXPECT_EQ(column(screen->model(Kind::Stock), 2), (QStringList{"8.0 KG"}));
    EXPECT_EQ(tiles(*screen),
              (QStringList{"Active Products: 1", "Total Stock Units: 8.0", "Warehouse Value: \u20B9400.00"}));
    // A search that matches nothing empties both the rows and the tiles, and the empty text is the
    // search-specific one.
    search(*screen, QStringLiteral("saffron"));
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);
    EXPECT_EQ(screen->emptyText(), QStringLiteral("No stock items match search"));
    EXPECT_EQ(tiles(*screen),
              (QStringList{"Active Products: 0", "Total Stock Units: 0.0", "Warehouse Value: \u20B90.00"}));
}

TEST_F(ReportScreenTest, EditLogCardsLayoutAndFailedLoads)
{
    const auto ravi = addVendor(QStringLiteral("Ravi Farms"));
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    const auto rice = addProduct(QStringLiteral("Basmati Rice"));
    buy(ravi, rice, 10, 50);
    const auto line = saleLine(rice, 2, 80);
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-1"), QStringLiteral("2026-01-05"), {line}),
                             {line});
    // MAX(id) picks the line just saved; the correction raises its quantity from 2 to 3, which
    // gives one edit-log entry.
    db().updateSaleItemTransaction(
        static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sale_items"))), 3, 1, 80);

    // At 900 wide the cards wrap into 2 columns, and at 1280 every kind fits in one row; the
    // resize takes effect without waiting for events.
    auto screen = open(900);
    EXPECT_EQ(screen->cardColumns(), 2);
    screen->resize(1280, 800);
    EXPECT_EQ(screen->cardColumns(), ReportController::kKinds);

    screen->selectReport(Kind::EditLog);
    const ListTableModel &log = screen->model(Kind::EditLog);
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.cellAt(0, 2).text, QStringLiteral("Line corrected"));
    // The change text names the field with its old and new quantities; streaming the whole text
    // shows it on failure.
    EXPECT_TRUE(log.cellAt(0, 4).text.contains(QStringLiteral("quantity 2.0 \u2192 3.0")))
        << log.cellAt(0, 4).text.toStdString();
    EXPECT_EQ(tiles(*screen).first(), QStringLiteral("Log Entries: 1"));

    // A failed refresh keeps what the last load found and says why.
    screen->selectReport(Kind::Sales);
    // Renaming a table that the sales load reads makes the next load fail, and the screen keeps
    // the rows it already had.
    db().rawQuery(QStringLiteral("ALTER TABLE bill_month_counts RENAME TO counts_gone"));
    screen->controller().load();
    EXPECT_EQ(screen->body(), ListPage::Body::Table);
    EXPECT_EQ(screen->model(Kind::Sales).rowCount(), 1);
    // The failure is reported as a Toast child of the screen, and the newest toast is the last
    // child found.
    const auto toasts = screen->findChildren<Toast *>();
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.last()->text().startsWith(QStringLiteral("Failed to load report data: ")))
        << toasts.last()->text().toStdString();
    // The stock is read when its report is first shown; a failure there keeps the rows read before.
    db().rawQuery(QStringLiteral("ALTER TABLE counts_gone RENAME TO bill_month_counts"));
    // The table is restored first, so switching to the stock report can read its rows for the
    // first time.
    screen->selectReport(Kind::Stock);
    ASSERT_EQ(screen->model(Kind::Stock).rowCount(), 1);
    // With products renamed, the stock reload fails: the one row read before stays, and exactly
    // one more toast appears.
    db().rawQuery(QStringLiteral("ALTER TABLE products RENAME TO products_gone"));
    screen->controller().load();
    EXPECT_EQ(screen->model(Kind::Stock).rowCount(), 1);
    EXPECT_EQ(screen->findChildren<Toast *>().size(), toasts.size() + 1);
}
