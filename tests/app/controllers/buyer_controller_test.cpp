/*
 * Drives BuyerController against a real ledger store. Each test seeds buyers and sales directly
 * through db(), calls the controller, then checks its lists, summaries, statement and error text.
 * The fixture stocks one product before every test so that sales can save. Failures are forced by
 * locking the store, making it read-only or dropping tables. The tests then check that a failed
 * call reports through error() while the lists, summary and statement loaded earlier stay as they
 * were.
 */
#include "controllers/buyer_controller.h"

#include "support/ledger_fixture.h"
#include "support/record_printers.h"
#include "support/store_faults.h"

namespace {

// Adds buyer and sale seeding helpers to LedgerTest, plus the controller under test, which is
// built fresh for each test.
class BuyerControllerTest : public LedgerTest
{
protected:
    // Writes the customer straight to the store, bypassing the controller, and returns the id the
    // store assigned.
    std::int64_t buyer(const QString &name, const QString &phone = {}, bool active = true)
    {
        return *db().createCustomer(CustomerModel{.name = name, .phone = phone, .isActive = active}).id;
    }

    // Reduces a buyer list to its names in order, so one comparison checks both membership and
    // ordering.
    static QStringList names(const std::vector<PartyRow> &buyers)
    {
        QStringList list;
        for (const PartyRow &c : buyers)
            list << c.name;
        return list;
    }

    // Each call takes the next invoice number, and the day of the month follows it, zero-padded to
    // two digits. The nth sale therefore gets a distinct invoice and date. The bill total is
    // quantity times rate, and paid is recorded separately, so paid below the total leaves a
    // balance.
    void sellTo(std::int64_t customer, double quantity, double rate, double paid)
    {
        const auto lines = std::vector{saleLine(rice, quantity, rate)};
        ++invoice;
        const QString date = QStringLiteral("2026-02-%1").arg(invoice, 2, 10, QLatin1Char('0'));
        db().saveSaleTransaction(sale(customer, QStringLiteral("INV-%1").arg(invoice), date, lines, paid),
                                 lines);
    }

    void SetUp() override
    {
        LedgerTest::SetUp();
        rice = addProduct(QStringLiteral("Rice"));
        // Buys 1000 units at 10 so later sales have stock. A sale larger than this is rejected
        // with "Insufficient stock".
        buy(addVendor(), rice, 1000, 10);
    }

    std::int64_t rice = 0;
    int invoice = 0;
    BuyerController controller;
};

TEST_F(BuyerControllerTest, ListsBuyersWithTheirSalesSummedAndFiltersAndSearches)
{
    const std::int64_t meena = buyer(QStringLiteral("Meena Stores"), QStringLiteral("98450 12345"));
    const std::int64_t arjun = buyer(QStringLiteral("Arjun"), QStringLiteral("80123"), false);
    const std::int64_t idle = buyer(QStringLiteral("Idle"));
    // First buyer: 10 x 20 = 200 with 50 paid, then 5 x 20 = 100 with 100 paid. That gives a total
    // of 300, paid 150 and balance 150. The inactive buyer's 1 x 30 is paid in full, so the
    // summary totals are 330, 180 and 150.
    sellTo(meena, 10, 20, 50);
    sellTo(meena, 5, 20, 100);
    sellTo(arjun, 1, 30, 30);

    // The recorder sees the loading flag rise before the read and fall after it.
    LoadingRecorder recorder(controller);
    controller.loadBuyers();
    EXPECT_EQ(recorder.states().front(), true);
    EXPECT_EQ(recorder.states().back(), false);
    // The walk-in customer already exists in the fixture's store and comes first, so the list
    // holds four buyers although only three were added.
    EXPECT_EQ(names(controller.buyers()), (QStringList{"Walk-in Customer", "Meena Stores", "Arjun", "Idle"}));
    EXPECT_EQ(controller.totalBuyers(), 4);
    EXPECT_EQ(controller.activeBuyers(), 3);
    const PartySummaries &summary = controller.buyersSummary();
    // The summary keys on buyer id. A buyer with no sales, and even an id that matches no buyer,
    // yields an all-zero row carrying that id.
    EXPECT_EQ(summary.find(meena), (PartySummary{meena, 300, 150, 150}));
    EXPECT_EQ(summary.find(idle), (PartySummary{idle, 0, 0, 0}));
    EXPECT_EQ(summary.find(12345), (PartySummary{12345, 0, 0, 0}));
    EXPECT_EQ(summary.totals(), (PartySummary{0, 330, 180, 150}));

    controller.filterBuyers(QStringLiteral("Inactive"));
    EXPECT_EQ(names(controller.buyers()), QStringList{"Arjun"});
    // activeBuyers counts within the current filtered list, so the inactive-only view reports
    // zero.
    EXPECT_EQ(controller.activeBuyers(), 0);
    controller.filterBuyers(QStringLiteral("Active"));
    EXPECT_EQ(names(controller.buyers()), (QStringList{"Walk-in Customer", "Meena Stores", "Idle"}));
    controller.filterBuyers(QStringLiteral("All"));
    EXPECT_EQ(controller.totalBuyers(), 4);

    // The summary is not reloaded by a filter.
    sellTo(idle, 1, 5, 0);
    controller.filterBuyers(QStringLiteral("Active"));
    // The sale just made to the idle buyer is not in the summary: only loadBuyers rebuilds it.
    EXPECT_EQ(controller.buyersSummary().find(idle).total, 0);

    // Search ignores case on the name and also matches a fragment of the phone number.
    controller.searchBuyers(QStringLiteral("MEENA"));
    EXPECT_EQ(names(controller.buyers()), QStringList{"Meena Stores"});
    controller.searchBuyers(QStringLiteral("801"));
    EXPECT_EQ(names(controller.buyers()), QStringList{"Arjun"});
    controller.searchBuyers(QStringLiteral("nobody"));
    EXPECT_TRUE(controller.buyers().empty());
    EXPECT_TRUE(controller.error().isEmpty());
}

TEST_F(BuyerControllerTest, AddsAndUpdatesAnyNameAndLoadsABuyersStatement)
{
    // The names carry quotes, SQL LIKE wildcard characters with a backslash, non-Latin text and
    // 10000 characters. Each must be stored and read back unchanged.
    const QString names[] = {QStringLiteral("O'Brien \"Big\" Traders"), QStringLiteral("50% _off_ \\ store"),
                             QStringLiteral("\u0930\u093E\u092E \u0915\u093F\u0930\u093E\u0928\u093E"),
                             QString(10000, QLatin1Char('x'))};
    for (const QString &name : names) {
        ASSERT_TRUE(controller.addBuyer(CustomerModel{.name = name, .phone = QStringLiteral("9845012345")}));
        // A successful add reloads the list, and the new buyer appears last.
        EXPECT_EQ(controller.buyers().back().name, name);
    }
    CustomerModel edited = *controller.findBuyer(controller.buyers().back().id);
    edited.email = QStringLiteral("big@example.com");
    EXPECT_TRUE(controller.updateBuyer(edited));
    EXPECT_EQ(db().getCustomerById(*edited.id)->email, QStringLiteral("big@example.com"));
    // An id with no row makes the update fail with "no such buyer" rather than succeed while
    // changing nothing.
    edited.id = 999;
    EXPECT_FALSE(controller.updateBuyer(edited));
    EXPECT_EQ(controller.error(), QStringLiteral("Failed to update buyer: no such buyer"));

    const std::int64_t meena = buyer(QStringLiteral("Meena"));
    controller.getBuyer(meena);
    ASSERT_TRUE(controller.selectedBuyer());
    EXPECT_TRUE(controller.error().isEmpty());
    // A buyer with no sales gets a loaded statement whose totals are the default and whose lines
    // are empty.
    EXPECT_EQ(controller.statement().totals(), PartyStatementTotals{});
    const auto firstLines = [&] { return controller.statement().lines(std::nullopt)->lines; };
    EXPECT_TRUE(firstLines().empty());

    const auto lines = std::vector{saleLine(rice, 4, 25)};
    ASSERT_TRUE(controller.createSale(
        sale(meena, QStringLiteral("INV-A"), QStringLiteral("2026-03-01T10:00:00"), lines, 40), lines));
    // A sale of 4 x 25 = 100 with 40 paid is one bill with total 100, paid 40 and balance 60.
    // createSale refreshes the selected buyer's statement, so the new values show without another
    // getBuyer.
    EXPECT_EQ(controller.statement().totals(), (PartyStatementTotals{1, 100, 40, 60, 1}));
    EXPECT_EQ(controller.statement().netPaid(), 40.0);
    ASSERT_EQ(firstLines().size(), 1u);
    const PartyBillLine line = firstLines()[0];
    EXPECT_EQ(line.productName, QStringLiteral("Rice"));
    EXPECT_EQ(line.quantity, 4);
    EXPECT_EQ(line.rate, 25);
    EXPECT_EQ(line.billTotal, 100);
    EXPECT_EQ(line.balance, 60);
    // Paid above zero but below the bill total gives the status "Partial".
    EXPECT_EQ(line.status, QStringLiteral("Partial"));
    const auto payments = *controller.statement().payments(std::nullopt);
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].payment.amount, 40);
    EXPECT_EQ(payments[0].billId, line.billId);
    EXPECT_EQ(payments[0].billTotal, 100);

    // Correcting the line changes the bill total to 120 and logs one "Line corrected" entry in the
    // statement's recent changes.
    EXPECT_TRUE(controller.updateSaleItem(line.lineId, 2, 2, 30));
    EXPECT_EQ(firstLines()[0].billTotal, 120);
    ASSERT_EQ(controller.statement().recentChanges().size(), 1u);
    EXPECT_EQ(controller.statement().recentChanges()[0].action, QStringLiteral("Line corrected"));

    const int version = controller.statement().version();
    // 5000 units exceed the remaining stock, so the whole sale is rejected and the store's reason
    // follows the error prefix.
    EXPECT_FALSE(controller.createSale(sale(meena, QStringLiteral("INV-B"),
                                            QStringLiteral("2026-03-02T10:00:00"), {saleLine(rice, 5000, 1)}),
                                       {saleLine(rice, 5000, 1)}));
    EXPECT_TRUE(controller.error().startsWith(QStringLiteral("Failed to save sale: Insufficient stock")));
    // The statement stays as it was, loaded.
    EXPECT_TRUE(controller.loadError().isEmpty());
    // An unchanged version shows the failed sale did not reload the statement.
    EXPECT_EQ(controller.statement().version(), version);
    EXPECT_EQ(controller.statement().totals().bills, 1);
}

TEST_F(BuyerControllerTest, WritesARefusingStoreRejectsChangeNothing)
{
    const std::int64_t meena = buyer(QStringLiteral("Meena"));
    CustomerModel edited = *db().getCustomerById(meena);
    edited.name = QStringLiteral("Meena Stores");
    const std::vector<Rows> before = snapshot();
    // The locked case runs first. Nothing in the loop turns read-only mode back off, so the
    // read-only case must come last.
    for (const bool readOnly : {false, true}) {
        std::optional<StoreLock> lock;
        if (readOnly)
            makeStoreReadOnly();
        else
            lock.emplace();
        // The expected reasons are SQLite's own messages, appended after the controller's prefix.
        const QString reason = readOnly ? QStringLiteral("attempt to write a readonly database")
                                        : QStringLiteral("database is locked");
        EXPECT_FALSE(controller.addBuyer(CustomerModel{.name = QStringLiteral("New")}));
        EXPECT_EQ(controller.error(), QStringLiteral("Failed to add buyer: ") + reason);
        EXPECT_FALSE(controller.updateBuyer(edited));
        EXPECT_EQ(controller.error(), QStringLiteral("Failed to update buyer: ") + reason);
        EXPECT_FALSE(controller.isLoading());
        // The lock is released before the snapshot, so reading the store is not blocked. An equal
        // snapshot proves the rejected writes left every table as it was.
        lock.reset();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(BuyerControllerTest, AFailedSummaryKeepsThePreviousOneWhileOtherFailuresSayWhat)
{
    const std::int64_t meena = buyer(QStringLiteral("Meena"));
    sellTo(meena, 2, 50, 0);
    controller.loadBuyers();
    // Foreign keys are turned off so that SQLite allows the sales table to be dropped while other
    // tables reference it.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().rawQuery(QStringLiteral("DROP TABLE sales"));

    // The buyer list still loads. The summary read fails, but it only logs, so error() stays empty
    // and the 2 x 50 = 100 total from the earlier load is kept.
    controller.loadBuyers();
    EXPECT_TRUE(controller.error().isEmpty()); // the summary only logs
    EXPECT_EQ(controller.buyersSummary().find(meena).total, 100);

    // With sales gone, both the buyer lookup and the direct sales load fail at the sales read,
    // under the same message.
    const struct
    {
        std::function<void()> operation;
        const char *message;
    } cases[] = {
        {[&] { controller.getBuyer(meena); }, "Failed to load buyer sales: no such table: sales"},
        {[&] { controller.loadBuyerSales(meena); }, "Failed to load buyer sales: no such table: sales"},
    };
    for (const auto &c : cases) {
        c.operation();
        EXPECT_EQ(controller.error(), QString::fromUtf8(c.message));
    }
    // Dropping customers then breaks every list and lookup operation, each with its own prefix.
    // findBuyer also returns nothing.
    db().rawQuery(QStringLiteral("DROP TABLE customers"));
    const struct
    {
        std::function<void()> operation;
        const char *message;
    } listCases[] = {
        {[&] { controller.loadBuyers(); }, "Failed to load buyers: no such table: customers"},
        {[&] { controller.filterBuyers(QStringLiteral("Active")); },
         "Failed to filter buyers: no such table: customers"},
        {[&] { controller.searchBuyers(QStringLiteral("M")); },
         "Failed to search buyers: no such table: customers"},
        {[&] { controller.getBuyer(meena); }, "Failed to get buyer: no such table: customers"},
        {[&] { EXPECT_FALSE(controller.findBuyer(meena)); }, "Failed to get buyer: no such table: customers"},
    };
    for (const auto &c : listCases) {
        c.operation();
        EXPECT_EQ(controller.error(), QString::fromUtf8(c.message));
    }
    // The failed getBuyer cleared the selection, but the list shown earlier, the walk-in customer
    // plus one buyer, is left in place.
    EXPECT_FALSE(controller.selectedBuyer());
    EXPECT_EQ(controller.totalBuyers(), 2); // what was shown stays
}

} // namespace
