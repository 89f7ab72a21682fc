/*
 * Tests the party statement queries: pages of bill lines, totals, payment pages, pending bills,
 * stock per product and free invoice numbers. The fixture stocks rice and dal with 1000 each from
 * one seller so that every sale has stock. It also sets up two buyers, so each query can be
 * checked to return only one party's rows. Paging goes by cursor: each call takes a BillCursor of
 * bill date and id, or a PaymentCursor of stored date and payment id, from the previous page, and
 * the tests walk pages until they run out.
 */
#include "controllers/payment_controller.h"
#include "support/ledger_fixture.h"

namespace {

class PartyStatementQueriesTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        vendor = addVendor();
        rice = addProduct(QStringLiteral("Rice"));
        dal = addProduct(QStringLiteral("Dal"));
        // The two purchases at 10 and 20 are the ones the seller totals later count: 1000×10 +
        // 1000×20 = 30000.
        buy(vendor, rice, 1000, 10);
        buy(vendor, dal, 1000, 20);
        meena = addCustomer(QStringLiteral("Meena"));
        other = addCustomer(QStringLiteral("Other"));
    }

    // A sale of `lines` one-unit lines (rice, dal, rice, ...) at 100 each.
    std::int64_t sell(std::int64_t customer, const QString &date, int lines, double paid = 0)
    {
        std::vector<SaleItemModel> items;
        for (int i = 0; i < lines; ++i)
            items.push_back(saleLine(i % 2 ? dal : rice, 1, 100));
        db().saveSaleTransaction(sale(customer, QStringLiteral("INV-%1").arg(++invoice), date, items, paid),
                                 items);
        // Returns the highest sales id, which is the bill just saved.
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    }

    PaymentModel payment(std::int64_t saleId, double amount, const QString &date)
    {
        PaymentModel p;
        p.referenceType = QStringLiteral("Sale");
        p.referenceId = saleId;
        p.paymentType = QStringLiteral("Received");
        p.amount = amount;
        p.paymentMethod = QStringLiteral("Cash");
        p.paymentDate = day(date);
        p.createdBy = 1;
        return p;
    }

    std::int64_t vendor = 0, rice = 0, dal = 0, meena = 0, other = 0;
    int invoice = 0;
};

} // namespace

TEST_F(PartyStatementQueriesTest, LinesComeInWholeBillsNewestFirstAcrossPages)
{
    // Two bills share a date-time: the higher id comes first; a bill without lines still moves the
    // cursor on; another buyer's bills never appear.
    const auto a = sell(meena, QStringLiteral("2026-01-01T09:00:00"), 3);
    const auto b = sell(meena, QStringLiteral("2026-01-05T09:00:00"), 1);
    const auto c = sell(meena, QStringLiteral("2026-01-05T09:00:00"), 2);
    sell(other, QStringLiteral("2026-01-03T09:00:00"), 2);
    const auto d = sell(meena, QStringLiteral("2026-01-09T09:00:00"), 1);
    // With foreign keys off, d's consumption rows and then its lines are deleted, leaving d as a
    // bill with no lines.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().rawQuery(QStringLiteral("DELETE FROM fifo_batch_consumption WHERE sale_id = ?"), {d});
    db().rawQuery(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {d});

    std::vector<std::pair<std::int64_t, std::int64_t>> seen; // bill, line
    // An empty cursor starts at the newest bill; the loop ends when no next cursor comes back,
    // with a cap of 10 pages.
    std::optional<BillCursor> cursor;
    int pages = 0;
    do {
        // Each page holds up to 2 bills with all their lines, so a's 3 lines arrive together.
        const PartyLinesPage page = db().getPartyLinesPage(BillType::Sale, meena, cursor, 2);
        for (const PartyBillLine &line : page.lines)
            seen.emplace_back(line.billId, line.lineId);
        cursor = page.next;
        ++pages;
    } while (cursor && pages < 10);
    EXPECT_EQ(pages, 3); // {d, c}, {b, a}, then an empty page
    ASSERT_EQ(seen.size(), 6u);
    // d has no lines, so the lines are c's 2, b's 1 and a's 3. c comes before b because both are
    // at 2026-01-05 09:00 and c has the higher id.
    const std::vector<std::int64_t> bills = {c, c, b, a, a, a};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, bills[i]) << i;
        if (i > 0 && seen[i].first == seen[i - 1].first) {
            EXPECT_GT(seen[i].second, seen[i - 1].second); // lines of a bill in row order
        }
    }

    const PartyLinesPage first = db().getPartyLinesPage(BillType::Sale, meena, std::nullopt, 10);
    EXPECT_FALSE(first.next); // fewer bills than asked for: the last page
    // The first line is c's first, rice at 100, and billTotal is c's 2×100 = 200.
    EXPECT_EQ(first.lines.front().productName, QStringLiteral("Rice"));
    EXPECT_EQ(first.lines.front().billTotal, 200);
}

TEST_F(PartyStatementQueriesTest, TotalsPaymentsAndPendingBillsAreThePartysOwn)
{
    const auto a = sell(meena, QStringLiteral("2026-01-01T09:00:00"), 2, 50);  // 200, pending 150
    const auto b = sell(meena, QStringLiteral("2026-01-02T09:00:00"), 1, 100); // 100, paid
    const auto c = sell(meena, QStringLiteral("2026-01-03T09:00:00"), 3);      // 300, unpaid
    sell(other, QStringLiteral("2026-01-02T09:00:00"), 1, 100);
    PaymentController payments;
    // A further 25 on a and a −10 reversal on c.
    ASSERT_TRUE(payments.addPayment(payment(a, 25, QStringLiteral("2026-01-10")), 200));
    ASSERT_TRUE(payments.addPayment(payment(c, -10, QStringLiteral("2026-01-10")), 300)); // a reversal

    const PartyStatementTotals totals = db().getPartyStatementTotals(BillType::Sale, meena);
    // 3 bills total 600; paid is 50 + 100 + 25 − 10 = 165; balance is 600 − 165 = 435; and 2 bills
    // still owe.
    EXPECT_EQ(totals, (PartyStatementTotals{3, 600, 165, 435, 2}));
    EXPECT_EQ(db().getPartyNetPaid(BillType::Sale, meena), 165.0);
    // An unknown party gets the default, all-zero totals.
    EXPECT_EQ(db().getPartyStatementTotals(BillType::Sale, 999), PartyStatementTotals{});

    // Newest payment date first, then the highest id; paged by that key.
    std::vector<std::pair<std::int64_t, double>> listed;
    std::optional<PaymentCursor> cursor;
    // One payment per page, with the next cursor built from the last row's storedDate and id.
    for (int i = 0; i < 5; ++i) {
        const auto page = db().getPartyPaymentsPage(BillType::Sale, meena, cursor, 1);
        if (page.empty())
            break;
        listed.emplace_back(page.front().billId, page.front().payment.amount);
        cursor = PaymentCursor{page.front().storedDate, *page.front().payment.id};
    }
    // c's −10 and a's 25 share 2026-01-10, and the reversal was added later, so it comes first;
    // the sale-time payments follow by date.
    EXPECT_EQ(listed, (std::vector<std::pair<std::int64_t, double>>{{c, -10}, {a, 25}, {b, 100}, {a, 50}}));

    const auto pending = db().getPartyPendingBills(BillType::Sale, meena, std::nullopt, 10);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, c);
    EXPECT_EQ(pending[0].invoiceNumber, QStringLiteral("INV-3"));
    // c owes 300 − (−10) = 310, because the reversal adds to what is due.
    EXPECT_EQ(pending[0].balance, 310);
    EXPECT_EQ(pending[1].id, a);
    // A cursor at c skips c and everything newer.
    const auto rest =
        db().getPartyPendingBills(BillType::Sale, meena, BillCursor{pending[0].date, pending[0].id}, 10);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].id, a);

    // Sellers: the same over purchases.
    const PartyStatementTotals seller = db().getPartyStatementTotals(BillType::Purchase, vendor);
    EXPECT_EQ(seller.bills, 2);
    // The seller side counts the fixture's two purchases, 1000×10 + 1000×20 = 30000, with one line
    // each.
    EXPECT_EQ(seller.total, 30000);
    EXPECT_EQ(db().getPartyLinesPage(BillType::Purchase, vendor, std::nullopt, 5).lines.size(), 2u);
}

TEST_F(PartyStatementQueriesTest, StockOfEveryProductInOneQueryIsEachProductsOwnSum)
{
    // Remainders that do not add up exactly: the grouped sum must be the per-product one, bit for bit.
    const auto oil = addProduct(QStringLiteral("Oil"), QStringLiteral("ltr"));
    // Quantities such as 0.1 and 1e-9 have no exact binary form, so a sum taken in another order
    // could differ in the last bit.
    for (const double q : {0.1, 0.2, 0.7, 1e-9, 3.3})
        buy(vendor, oil, q, 5);
    // A product with no batches is left out of the map rather than given zero.
    const auto empty = addProduct(QStringLiteral("Empty"));
    sell(meena, QStringLiteral("2026-02-01"), 4);
    const auto line = saleLine(oil, 0.3, 1);
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-OIL"), QStringLiteral("2026-02-02"), {line}),
                             {line});

    const auto stock = db().getCurrentStockByProduct();
    for (const auto product : {rice, dal, oil}) {
        ASSERT_TRUE(stock.count(product));
        EXPECT_EQ(stock.at(product), db().getAvailableStockQuantity(product)) << product;
    }
    EXPECT_FALSE(stock.count(empty));
    EXPECT_EQ(stock.at(rice), 998);
}

TEST_F(PartyStatementQueriesTest, InvoiceNumbersStepToTheNextFreeOneKeepingTheirWidth)
{
    // Each sale gets an ordinary number and is then renamed to one of these, marking that number
    // as taken.
    for (const char *taken : {"INV-123456", "INV-123457", "INV-999999", "INV-000000", "INV-0099"}) {
        const auto id = sell(meena, QStringLiteral("2026-01-01"), 1);
        db().rawQuery(QStringLiteral("UPDATE sales SET invoice_number = ? WHERE id = ?"),
                      {QString::fromLatin1(taken), id});
    }
    // Trailing digits step by one while the number is taken. With 123456 and 123457 taken, the
    // result is 123458; 999999 wraps to 000000, which is taken, then 000001; and 0099 becomes
    // 0100, keeping four digits.
    const struct
    {
        const char *candidate;
        const char *expected;
    } cases[] = {
        {"INV-123455", "INV-123455"}, // free
        {"INV-123456", "INV-123458"}, // two taken in a row
        {"INV-999999", "INV-000001"}, // wraps round within six digits
        {"INV-0099", "INV-0100"},     // width kept
        {"INV-", "INV-"},             // no digits, free
        {"PUR-123456", "PUR-123456"}, // a sale's number is free for a purchase
    };
    for (const auto &c : cases) {
        const QString candidate = QString::fromLatin1(c.candidate);
        // The PUR prefix picks the purchase side, where none of the renamed sale numbers count as
        // taken.
        const BillType type =
            candidate.startsWith(QLatin1String("PUR")) ? BillType::Purchase : BillType::Sale;
        EXPECT_EQ(db().nextFreeInvoiceNumber(type, candidate), QString::fromLatin1(c.expected))
            << c.candidate;
    }
    EXPECT_TRUE(db().invoiceNumberExists(BillType::Sale, QStringLiteral("INV-0099")));
    EXPECT_FALSE(db().invoiceNumberExists(BillType::Purchase, QStringLiteral("INV-0099")));
    const auto x = sell(meena, QStringLiteral("2026-01-01"), 1);
    db().rawQuery(QStringLiteral("UPDATE sales SET invoice_number = 'X' WHERE id = ?"), {x});
    // A taken number with no digits gets -2 added.
    EXPECT_EQ(db().nextFreeInvoiceNumber(BillType::Sale, QStringLiteral("X")), QStringLiteral("X-2"));
}

TEST_F(PartyStatementQueriesTest, PaymentPagesAreTheSameForABusyPartyAndAQuietOne)
{
    // "other" holds nearly every bill, so its payments are walked newest first; Meena's bills are gathered
    // with their payments. Both must page through exactly their own payments in order.
    for (int i = 0; i < 60; ++i)
        sell(other, QStringLiteral("2026-01-%1T09:00:00").arg(1 + i % 20, 2, 10, QLatin1Char('0')), 1,
             i % 3 ? 40 : 0);
    // Meena's payments are the newest of all, and one of hers shares its day with one of other's.
    const auto a = sell(meena, QStringLiteral("2026-01-20T09:00:00"), 2, 50);
    const auto b = sell(meena, QStringLiteral("2026-01-24T09:00:00"), 1, 100);
    PaymentController payments;
    ASSERT_TRUE(payments.addPayment(payment(a, 25, QStringLiteral("2026-01-25")), 200));
    // Each party's expected list comes straight from the payments table, newest date first and
    // then highest id.
    for (const std::int64_t party : {other, meena}) {
        SCOPED_TRACE(party);
        std::vector<std::int64_t> expected;
        for (const Row &r :
             db().rawQuery(QStringLiteral("SELECT p.id FROM payments p JOIN sales s ON s.id = "
                                          "p.reference_id WHERE p.reference_type = 'Sale' AND "
                                          "s.customer_id = ? ORDER BY p.payment_date DESC, p.id DESC"),
                           {party}))
            expected.push_back(std::get<std::int64_t>(r.value(u"id")));
        ASSERT_FALSE(expected.empty());
        std::vector<std::int64_t> listed;
        std::optional<PaymentCursor> cursor;
        // Pages hold 7 payments; a shorter page ends the walk, or an empty one when the count is a
        // multiple of 7.
        for (;;) {
            const auto page = db().getPartyPaymentsPage(BillType::Sale, party, cursor, 7);
            for (const PartyPayment &p : page)
                listed.push_back(*p.payment.id);
            if (page.size() < 7)
                break;
            cursor = PaymentCursor{page.back().storedDate, *page.back().payment.id};
        }
        EXPECT_EQ(listed, expected);
    }
    (void)b;
}
