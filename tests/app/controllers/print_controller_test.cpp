/*
 * Checks PrintController, which lists sales and purchases as summaries eight to a page, newest
 * first. It narrows them with type, party, payment status, product, date, amount and text filters,
 * and assembles a full bill from one summary. The fixture pins the clock to noon on 10 January
 * 2026. It saves six purchases, PUR-01 to PUR-06 on 20 to 25 December 2025, then fourteen sales,
 * INV-07 to INV-20, two a day from 3 to 9 January. Filter cases run in order on one controller, so
 * each count is for all the filters set so far; the pager helper is checked on its own.
 */
#include "controllers/print_controller.h"
#include "support/ledger_fixture.h"

#include <QDate>

namespace {

// Twenty bills over a few days: sales to two buyers and purchases from one seller.
class PrintControllerTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 10), QTime(12, 0))}; });
        vendor = addVendor(QStringLiteral("Ravi Farms"));
        meena = addCustomer(QStringLiteral("Meena Stores"));
        other = addCustomer(QStringLiteral("Ganesh 100%_Traders"));
        rice = addProduct(QStringLiteral("Basmati Rice"));
        dal = addProduct(QStringLiteral("Toor Dal"));
        // One counter numbers purchases and sales alike, so sales start at INV-07.
        int n = 0;
        for (int i = 0; i < 6; ++i) {
            const auto line = purchaseLine(i % 2 ? rice : dal, 50, 10);
            db().savePurchaseTransaction(purchase(vendor,
                                                  QStringLiteral("PUR-%1").arg(++n, 2, 10, QLatin1Char('0')),
                                                  QStringLiteral("2025-12-%1").arg(20 + i), {line}),
                                         {line});
        }
        for (int i = 0; i < 14; ++i) {
            // Sale i is for one unit at 100 + i, so totals run from 100 to 113. Odd i sell rice
            // and even i sell dal. Each i divisible by 3 goes to the Ganesh customer, five sales
            // in all.
            const auto line = saleLine(i % 2 ? rice : dal, 1, 100 + i);
            // Two sales a day from 3 to 9 January: equal dates, ordered by invoice text.
            db().saveSaleTransaction(
                sale(i % 3 ? meena : other, QStringLiteral("INV-%1").arg(++n, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2026-01-%1").arg(3 + i / 2, 2, 10, QLatin1Char('0')), {line},
                     i % 4 == 0 ? 0.0 : 50.0),
                {line});
        }
    }
    // Invoice numbers of the current page, in the order shown.
    static QStringList invoices(const PrintController &c)
    {
        QStringList list;
        for (const TransactionSummary &t : c.transactions())
            list << t.invoiceNumber;
        return list;
    }

    std::int64_t vendor = 0, meena = 0, other = 0, rice = 0, dal = 0;
};

} // namespace

TEST_F(PrintControllerTest, PagesOfEightNewestFirst)
{
    PrintController c;
    // Twenty bills at eight a page make three pages, the last holding four.
    EXPECT_EQ(c.totalCount(), 20);
    EXPECT_EQ(c.pageCount(), 3);
    // INV-20 and INV-19 share 9 January, so their order comes from the invoice text, descending.
    EXPECT_EQ(invoices(c),
              (QStringList{"INV-20", "INV-19", "INV-18", "INV-17", "INV-16", "INV-15", "INV-14", "INV-13"}));
    const TransactionSummary &first = c.transactions().front();
    EXPECT_EQ(first.type, QStringLiteral("Sale"));
    // INV-20 is sale i = 13: not divisible by 3, so Meena; odd, so rice.
    EXPECT_EQ(first.party, QStringLiteral("Meena Stores"));
    EXPECT_EQ(first.products, QStringLiteral("Basmati Rice"));
    EXPECT_EQ(first.totalQuantity, 1.0);
    // Page 4 is past the last page, so the request changes nothing and the first page stays
    // current.
    c.setPage(4);
    EXPECT_EQ(c.currentPage(), 1);
    c.setPage(3);
    // The last page holds the four oldest bills, the December purchases.
    EXPECT_EQ(invoices(c), (QStringList{"PUR-04", "PUR-03", "PUR-02", "PUR-01"}));
    EXPECT_TRUE(c.partyNames().contains(QStringLiteral("Ravi Farms")));
}

TEST_F(PrintControllerTest, FiltersNarrowTheCountAndThePage)
{
    PrintController c;
    struct Case
    {
        const char *name;
        std::function<void()> set;
        std::int64_t count;
    };
    // Counts build up: Buyers then Ganesh leaves 5, and of those i = 0, 6 and 12 sold dal, giving
    // 3. Later, 105 to 108 keeps sales i = 5 to 8, both ends included, while every purchase, at 50
    // × 10 = 500, falls outside.
    const Case cases[] = {
        {"sellers only", [&] { c.setFilterType(QStringLiteral("Sellers")); }, 6},
        {"buyers only", [&] { c.setFilterType(QStringLiteral("Buyers")); }, 14},
        {"one buyer", [&] { c.setFilterParty(QStringLiteral("Ganesh 100%_Traders")); }, 5},
        {"pending = partial, unpaid or pending", [&] { c.setFilterPaymentStatus(QStringLiteral("Pending")); },
         5},
        {"a product", [&] { c.setFilterProduct(QStringLiteral("Toor Dal")); }, 3},
        {"cleared", [&] { c.clearFilters(); }, 20},
        {"today: the 9th? no, the clock says the 10th", [&] { c.setFilterDate(QStringLiteral("Today")); }, 0},
        {"yesterday", [&] { c.setFilterDate(QStringLiteral("Yesterday")); }, 2},
        {"this month", [&] { c.setFilterDate(QStringLiteral("This Month")); }, 14},
        {"last month: December", [&] { c.setFilterDate(QStringLiteral("Last Month")); }, 6},
        {"a custom day", [&] { c.setCustomDateRange(QDate(2026, 1, 4), QDate(2026, 1, 4)); }, 2},
        {"all dates", [&] { c.setFilterDate(QStringLiteral("All Dates")); }, 20},
        {"amounts 105 to 108", [&] { c.setAmountRange(105.0, 108.0); }, 4},
        {"no amounts", [&] { c.setAmountRange(std::nullopt, std::nullopt); }, 20},
        {"% and _ are matched as themselves", [&] { c.setSearchGeneral(QStringLiteral("100%_")); }, 5},
        {"a wildcard that is not there", [&] { c.setSearchGeneral(QStringLiteral("1%0")); }, 0},
        {"a product name in the general search", [&] { c.setSearchGeneral(QStringLiteral("basmati")); }, 10},
        {"invoice search",
         [&] {
             c.setSearchGeneral(QString());
             c.setSearchInvoice(QStringLiteral("PUR-0"));
         },
         6},
    };
    // After the filters are cleared, Yesterday is 9 January with sales i = 12 and 13, and the
    // custom day 4 January holds i = 2 and 3. The search "basmati" finds the three rice purchases
    // and seven rice sales. The search "1%0" finds nothing, which shows % is literal, since as a
    // wildcard it would match 100%_.
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        cs.set();
        EXPECT_EQ(c.totalCount(), cs.count);
        // A page holds at most eight summaries, whatever the count.
        EXPECT_EQ(static_cast<std::int64_t>(c.transactions().size()), std::min<std::int64_t>(cs.count, 8));
        EXPECT_EQ(c.errorMessage(), QString());
    }
    // "Buyers" drops a chosen party and lists buyer names only.
    c.clearFilters();
    c.setFilterParty(QStringLiteral("Ravi Farms"));
    c.setFilterType(QStringLiteral("Buyers"));
    // The dropped party reads back as nullopt rather than an empty name.
    EXPECT_EQ(c.filterParty(), std::nullopt);
    EXPECT_FALSE(c.partyNames().contains(QStringLiteral("Ravi Farms")));
    // A minimum above the maximum is reported, not shown as "nothing found".
    c.setAmountRange(500.0, 100.0);
    EXPECT_TRUE(c.errorMessage().startsWith(QStringLiteral("Unable to load transactions: ")));
    // The page is emptied rather than left showing the earlier results.
    EXPECT_TRUE(c.transactions().empty());
}

TEST_F(PrintControllerTest, LastMonthInJanuaryIsDecemberOfTheYearBefore)
{
    // On 2 January, Last Month means December 2025, across the change of year, which holds exactly
    // the six purchases.
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 2), QTime(8, 0))}; });
    PrintController c;
    c.setFilterDate(QStringLiteral("Last Month"));
    EXPECT_EQ(c.totalCount(), 6);
}

TEST_F(PrintControllerTest, AssemblyGivesTheBillOrSaysItIsGone)
{
    PrintController c;
    // The first summary is INV-20, sale i = 13: one unit of rice at 113, which gives the single
    // item's amount.
    const TransactionSummary summary = c.transactions().front();
    const auto bill = c.generateBillForTransaction(summary);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->invoiceNumber, QStringLiteral("INV-20"));
    ASSERT_EQ(bill->items.size(), 1u);
    EXPECT_EQ(bill->items[0].particulars, QStringLiteral("Basmati Rice"));
    EXPECT_EQ(bill->items[0].amount, 113.0);
    EXPECT_EQ(bill->payments.size(), 1u);

    TransactionSummary gone = summary;
    // Only the id changes, so no sale is found: the result is empty, the error names the missing
    // sale and loading has ended.
    gone.id = 9999;
    EXPECT_FALSE(c.generateBillForTransaction(gone).has_value());
    EXPECT_EQ(c.errorMessage(), QStringLiteral("Unable to load transaction details: Sale not found"));
    EXPECT_FALSE(c.isLoading());
}

TEST(PagerTest, NumbersAroundTheCurrentPage)
{
    // pagerEntries(current, total) lists page numbers with 0 marking a gap: page 5 of 10 shows the
    // first page, a gap, pages 4 to 6, a gap and the last page, while page 10 of 10 shows 1, a
    // gap, 9 and 10.
    EXPECT_EQ(PrintController::pagerEntries(1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PrintController::pagerEntries(5, 10), (std::vector<int>{1, 0, 4, 5, 6, 0, 10}));
    EXPECT_EQ(PrintController::pagerEntries(1, 1), (std::vector<int>{1}));
    EXPECT_EQ(PrintController::pagerEntries(10, 10), (std::vector<int>{1, 0, 9, 10}));
}
