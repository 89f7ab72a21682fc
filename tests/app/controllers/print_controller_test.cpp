#include "controllers/print_controller.h"
#include "support/ledger_fixture.h"

#include <QDate>

#include <functional>
#include <tuple>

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
        int n = 0;
        for (int i = 0; i < 6; ++i) {
            const auto line = purchaseLine(i % 2 ? rice : dal, 50, 10);
            db().savePurchaseTransaction(purchase(vendor,
                                                  QStringLiteral("PUR-%1").arg(++n, 2, 10, QLatin1Char('0')),
                                                  QStringLiteral("2025-12-%1").arg(20 + i), {line}),
                                         {line});
        }
        for (int i = 0; i < 14; ++i) {
            const auto line = saleLine(i % 2 ? rice : dal, 1, 100 + i);
            // Two sales a day from 3 to 9 January: equal dates, ordered by invoice text.
            db().saveSaleTransaction(
                sale(i % 3 ? meena : other, QStringLiteral("INV-%1").arg(++n, 2, 10, QLatin1Char('0')),
                     QStringLiteral("2026-01-%1").arg(3 + i / 2, 2, 10, QLatin1Char('0')), {line},
                     i % 4 == 0 ? 0.0 : 50.0),
                {line});
        }
    }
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
    EXPECT_EQ(c.totalCount(), 20);
    EXPECT_EQ(c.pageCount(), 3);
    EXPECT_EQ(invoices(c),
              (QStringList{"INV-20", "INV-19", "INV-18", "INV-17", "INV-16", "INV-15", "INV-14", "INV-13"}));
    const TransactionSummary &first = c.transactions().front();
    EXPECT_EQ(first.type, QStringLiteral("Sale"));
    EXPECT_EQ(first.party, QStringLiteral("Meena Stores"));
    EXPECT_EQ(first.products, QStringLiteral("Basmati Rice"));
    EXPECT_EQ(first.totalQuantity, 1.0);
    c.setPage(4);
    EXPECT_EQ(c.currentPage(), 1);
    c.setPage(3);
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
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        cs.set();
        EXPECT_EQ(c.totalCount(), cs.count);
        EXPECT_EQ(static_cast<std::int64_t>(c.transactions().size()), std::min<std::int64_t>(cs.count, 8));
        EXPECT_EQ(c.errorMessage(), QString());
    }
    // "Buyers" drops a chosen party and lists buyer names only.
    c.clearFilters();
    c.setFilterParty(QStringLiteral("Ravi Farms"));
    c.setFilterType(QStringLiteral("Buyers"));
    EXPECT_EQ(c.filterParty(), std::nullopt);
    EXPECT_FALSE(c.partyNames().contains(QStringLiteral("Ravi Farms")));
    // A minimum above the maximum is reported, not shown as "nothing found".
    c.setAmountRange(500.0, 100.0);
    EXPECT_TRUE(c.errorMessage().startsWith(QStringLiteral("Unable to load transactions: ")));
    EXPECT_TRUE(c.transactions().empty());
}

TEST_F(PrintControllerTest, LastMonthInJanuaryIsDecemberOfTheYearBefore)
{
    setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 2), QTime(8, 0))}; });
    PrintController c;
    c.setFilterDate(QStringLiteral("Last Month"));
    EXPECT_EQ(c.totalCount(), 6);
}

TEST_F(PrintControllerTest, AssemblyGivesTheBillOrSaysItIsGone)
{
    PrintController c;
    const TransactionSummary summary = c.transactions().front();
    const auto bill = c.generateBillForTransaction(summary);
    ASSERT_TRUE(bill.has_value());
    EXPECT_EQ(bill->invoiceNumber, QStringLiteral("INV-20"));
    ASSERT_EQ(bill->items.size(), 1u);
    EXPECT_EQ(bill->items[0].particulars, QStringLiteral("Basmati Rice"));
    EXPECT_EQ(bill->items[0].amount, 113.0);
    EXPECT_EQ(bill->payments.size(), 1u);

    TransactionSummary gone = summary;
    gone.id = 9999;
    EXPECT_FALSE(c.generateBillForTransaction(gone).has_value());
    EXPECT_EQ(c.errorMessage(), QStringLiteral("Unable to load transaction details: Sale not found"));
    EXPECT_FALSE(c.isLoading());
}

TEST_F(PrintControllerTest, EveryPageTogetherIsTheWholeListOnceNewestFirst)
{
    // Pages are found through the month counts (a deep page seeks into December) or, far down a filtered
    // list, read from the oldest end; either way the pages must join into the full list.
    struct Case
    {
        const char *name;
        std::function<void(PrintController &)> set;
        std::int64_t count;
        std::function<bool(const TransactionSummary &)> belongs;
    };
    const auto any = [](const TransactionSummary &) { return true; };
    const auto within = [](QDate from, QDate to) {
        return [=](const TransactionSummary &t) { return t.date.date() >= from && t.date.date() <= to; };
    };
    const Case cases[] = {
        {"all", [](PrintController &) {}, 20, any},
        {"sellers", [](PrintController &c) { c.setFilterType(QStringLiteral("Sellers")); }, 6,
         [](const TransactionSummary &t) { return t.type == QLatin1String("Purchase"); }},
        {"unpaid", [](PrintController &c) { c.setFilterPaymentStatus(QStringLiteral("Unpaid")); }, 10,
         [](const TransactionSummary &t) { return t.paymentStatus == QLatin1String("Unpaid"); }},
        {"this year", [](PrintController &c) { c.setFilterDate(QStringLiteral("This Year")); }, 14,
         within(QDate(2026, 1, 1), QDate(2026, 12, 31))},
        {"a range across the turn of the year",
         [](PrintController &c) { c.setCustomDateRange(QDate(2025, 12, 22), QDate(2026, 1, 5)); }, 10,
         within(QDate(2025, 12, 22), QDate(2026, 1, 5))},
        {"an amount range over everything, read from the oldest end",
         [](PrintController &c) { c.setAmountRange(0.0, 1e9); }, 20, any},
        {"an invoice search", [](PrintController &c) { c.setSearchInvoice(QStringLiteral("-1")); }, 10,
         [](const TransactionSummary &t) { return t.invoiceNumber.contains(QLatin1String("-1")); }},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        PrintController c;
        cs.set(c);
        ASSERT_EQ(c.totalCount(), cs.count);
        std::vector<TransactionSummary> all;
        for (int page = 1; page <= c.pageCount(); ++page) {
            c.setPage(page);
            ASSERT_EQ(c.currentPage(), page);
            EXPECT_EQ(c.errorMessage(), QString());
            all.insert(all.end(), c.transactions().begin(), c.transactions().end());
        }
        ASSERT_EQ(static_cast<std::int64_t>(all.size()), cs.count);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(cs.belongs(all[i])) << all[i].invoiceNumber.toStdString();
            if (i > 0) { // strictly newer first, which also rules out a bill shown twice
                EXPECT_GT(std::tie(all[i - 1].date, all[i - 1].invoiceNumber),
                          std::tie(all[i].date, all[i].invoiceNumber))
                    << all[i].invoiceNumber.toStdString();
            }
        }
    }
}

TEST_F(PrintControllerTest, InvoiceSearchTakesEveryCharacterLiterally)
{
    const auto line = saleLine(rice, 1, 10);
    for (const char *invoice : {R"(A"B%_C-1)", "AXBYYC-1"})
        db().saveSaleTransaction(
            sale(meena, QString::fromUtf8(invoice), QStringLiteral("2026-01-09"), {line}), {line});
    PrintController c;
    const struct
    {
        const char *text;
        std::int64_t count;
    } cases[] = {
        {R"("B%)", 1}, {"%_", 1},  {"_", 1},     {"%", 1},    {R"(")", 1},
        {"c-1", 2},    {"NV", 14}, {"inv-2", 1}, {"V-1", 10}, {"PUR-07", 0},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.text);
        c.setSearchInvoice(QString::fromUtf8(cs.text));
        EXPECT_EQ(c.totalCount(), cs.count);
        EXPECT_EQ(c.errorMessage(), QString());
    }
}

TEST_F(PrintControllerTest, MonthCountsFollowEveryChangeAndAreMadeAgainWhenLost)
{
    const auto agree = [&] {
        const QString counted = QStringLiteral(
            "SELECT kind, month, payment_status, bills FROM bill_month_counts WHERE bills <> 0 "
            "ORDER BY kind, month, payment_status");
        const QString grouped = QStringLiteral(
            "SELECT 'Sale' AS kind, substr(sale_date, 1, 7) AS month, payment_status, COUNT(*) AS bills "
            "FROM sales GROUP BY 2, 3 UNION ALL "
            "SELECT 'Purchase', substr(purchase_date, 1, 7), payment_status, COUNT(*) FROM purchases "
            "GROUP BY 2, 3 ORDER BY 1, 2, 3");
        const Rows a = db().rawQuery(counted), b = db().rawQuery(grouped);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            for (const char16_t *column : {u"kind", u"month", u"payment_status", u"bills"})
                EXPECT_EQ(a[i].value(column), b[i].value(column)) << i;
    };
    agree();
    const auto line = saleLine(rice, 1, 10);
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-X"), QStringLiteral("2026-02-01"), {line}),
                             {line});
    const std::int64_t id = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    agree();
    db().rawQuery(QStringLiteral("UPDATE sales SET sale_date = '2025-11-30' WHERE id = ?"), {id});
    agree();
    db().rawQuery(QStringLiteral("UPDATE sales SET payment_status = 'Paid' WHERE id = ?"), {id});
    agree();
    db().rawQuery(QStringLiteral("UPDATE sales SET invoice_number = 'INV-RENAMED' WHERE id = ?"), {id});
    PrintController c;
    c.setSearchInvoice(QStringLiteral("RENAMED"));
    EXPECT_EQ(c.totalCount(), 1);
    c.setSearchInvoice(QStringLiteral("INV-X"));
    EXPECT_EQ(c.totalCount(), 0);
    db().rawQuery(QStringLiteral("DELETE FROM fifo_batch_consumption WHERE sale_id = ?"), {id});
    db().rawQuery(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {id});
    db().rawQuery(QStringLiteral("DELETE FROM payments WHERE reference_type = 'Sale' AND reference_id = ?"),
                  {id});
    db().rawQuery(QStringLiteral("DELETE FROM sales WHERE id = ?"), {id});
    agree();

    // A store written by a program that knew nothing of the counts: the trigger is gone and the counts are
    // wrong; the next opening makes both again.
    db().rawQuery(QStringLiteral("DROP TRIGGER bill_listing_purchases_insert"));
    db().rawQuery(QStringLiteral("UPDATE bill_month_counts SET bills = bills + 5"));
    DatabaseHelper::instance().close();
    agree();
    const auto bought = purchaseLine(dal, 5, 10);
    db().savePurchaseTransaction(
        purchase(vendor, QStringLiteral("PUR-NEW"), QStringLiteral("2026-03-01"), {bought}), {bought});
    agree();
    c.setSearchInvoice(QStringLiteral("PUR-NEW"));
    EXPECT_EQ(c.totalCount(), 1);
}

TEST(PagerTest, NumbersAroundTheCurrentPage)
{
    EXPECT_EQ(PrintController::pagerEntries(1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(PrintController::pagerEntries(5, 10), (std::vector<int>{1, 0, 4, 5, 6, 0, 10}));
    EXPECT_EQ(PrintController::pagerEntries(1, 1), (std::vector<int>{1}));
    EXPECT_EQ(PrintController::pagerEntries(10, 10), (std::vector<int>{1, 0, 9, 10}));
}
