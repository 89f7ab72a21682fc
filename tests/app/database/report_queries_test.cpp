/*
 * Checks the report reads against plain SQL over the same rows. These cover the totals tables kept
 * by triggers (by month and status, party, day, customer and product) and skipMonths, which jumps
 * over whole months before a list window. They also cover the bill and sold-line windows and
 * searches, read from either end, and the edit log. The fixture stocks two products from one
 * vendor, sell() writes a spread of sales, and expectTotalsAgree() compares every kept table with
 * a fresh GROUP BY. Changes under test include direct updates and deletes, and a store whose
 * tables and triggers were dropped and must be rebuilt when it is opened again.
 */
#include "database/bill_listing_index.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

#include <QDate>

#include <cmath>

namespace {

// Bills over several months, a few lines each, some with payments, to compare what the reports read
// through their month totals and windows with plain queries over the same rows.
class ReportQueriesTest : public LedgerTest
{
protected:
    // 10000 units of each product are bought up front, so no sale made by these tests runs short
    // of stock.
    void SetUp() override
    {
        LedgerTest::SetUp();
        vendor = addVendor(QStringLiteral("Ravi Farms"));
        meena = addCustomer(QStringLiteral("Meena Stores"));
        ganesh = addCustomer(QStringLiteral("Ganesh Traders"));
        rice = addProduct(QStringLiteral("Basmati Rice"));
        dal = addProduct(QStringLiteral("Toor Dal"));
        buy(vendor, rice, 10000, 10, QStringLiteral("2025-01-01"));
        buy(vendor, dal, 10000, 20, QStringLiteral("2025-01-01"));
    }

    // `count` sales spread over months of 2025, one to three lines, every third paid in part.
    void sell(int count)
    {
        // For sale i: i % 3 + 1 lines alternating rice and dal with quantity 1 + l at rate 12.5 +
        // i % 7, dated month 1 + i % 5, day 1 + (i × 7) % 28, buyer alternating. For example, i =
        // 4 gives two lines at 16.5 on 2025-05-01 to Meena with nothing paid, and i = 3 pays 5.
        for (int i = 0; i < count; ++i) {
            std::vector<SaleItemModel> lines;
            for (int l = 0; l <= i % 3; ++l)
                lines.push_back(saleLine(l % 2 ? dal : rice, 1 + l, 12.5 + i % 7));
            const QDate date = QDate(2025, 1 + i % 5, 1 + (i * 7) % 28);
            // Invoice numbers are zero-padded to four digits, as in INV-0004, so their text order
            // follows i.
            db().saveSaleTransaction(sale(i % 2 ? ganesh : meena,
                                          QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0')),
                                          date.toString(Qt::ISODate), lines, i % 3 == 0 ? 5.0 : 0.0),
                                     lines);
        }
    }

    // The tables kept by the triggers against fresh sums over the bills and lines: each query gives a key
    // k, a count n and three sums a, b, c.
    void expectTotalsAgree()
    {
        // Sales and purchases are joined into one set with a kind, a month (the first seven
        // characters of the date), a party and a status; %1 is the key expression each kept table
        // groups by.
        const QString bills = QStringLiteral(
            "SELECT %1 AS k, COUNT(*) AS n, SUM(total_amount) AS a, SUM(paid_amount) AS b, "
            "SUM(balance_amount) AS c FROM (SELECT 'Sale' AS kind, substr(sale_date, 1, 7) AS month, "
            "customer_id AS party, payment_status, total_amount, paid_amount, balance_amount FROM sales "
            "UNION ALL SELECT 'Purchase', substr(purchase_date, 1, 7), vendor_id, payment_status, "
            "total_amount, paid_amount, balance_amount FROM purchases) GROUP BY k ORDER BY 1");
        // Fresh line sums per key; sale_date comes from the joined sale, so moving a sale moves
        // its lines' keys as well.
        const QString lines = QStringLiteral("SELECT %1 AS k, COUNT(*) AS n, SUM(i.total_amount) AS a, "
                                             "SUM(i.total_cost) AS b, SUM(i.profit) AS c FROM sale_items i "
                                             "JOIN sales s ON s.id = i.sale_id GROUP BY 1 ORDER BY 1");
        // Kept rows whose count has gone back to zero are left out, because the fresh GROUP BY has
        // no row for a key with nothing in it.
        const QString keptLines =
            QStringLiteral("SELECT %1 AS k, lines AS n, total_amount AS a, total_cost AS "
                           "b, profit AS c FROM %2 WHERE lines <> 0 ORDER BY 1");
        // Each pair reads the same key, count and three sums. Keys are built by concatenation, for
        // example 'Sale' || '2025-03' || status, so the kept and fresh sides have one comparable
        // key.
        const struct
        {
            QString kept;
            QString fresh;
        } tables[] = {
            {QStringLiteral("SELECT kind || month || payment_status AS k, bills AS n, total_amount AS a, "
                            "paid_amount AS b, balance_amount AS c FROM bill_month_counts WHERE bills <> 0 "
                            "ORDER BY 1"),
             bills.arg(QStringLiteral("kind || month || payment_status"))},
            {QStringLiteral("SELECT kind || party_id AS k, bills AS n, total_amount AS a, paid_amount AS b, "
                            "balance_amount AS c FROM bill_party_totals WHERE bills <> 0 ORDER BY 1"),
             bills.arg(QStringLiteral("kind || party"))},
            {keptLines.arg(QStringLiteral("month"), QStringLiteral("sale_line_month_totals")),
             lines.arg(QStringLiteral("substr(s.sale_date, 1, 7)"))},
            {keptLines.arg(QStringLiteral("day"), QStringLiteral("sale_line_day_totals")),
             lines.arg(QStringLiteral("substr(s.sale_date, 1, 10)"))},
            {keptLines.arg(QStringLiteral("customer_id"), QStringLiteral("sale_line_customer_totals")),
             lines.arg(QStringLiteral("s.customer_id"))},
            {keptLines.arg(QStringLiteral("product_id"), QStringLiteral("sale_line_product_totals")),
             lines.arg(QStringLiteral("i.product_id"))},
        };
        for (const auto &t : tables) {
            SCOPED_TRACE(t.kept.toStdString());
            const Rows kept = db().rawQuery(t.kept);
            const Rows fresh = db().rawQuery(t.fresh);
            // Both sides are ordered by key, so once the sizes agree the rows can be compared in
            // pairs.
            ASSERT_EQ(kept.size(), fresh.size());
            for (std::size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(asString(kept[i].value(u"k")), asString(fresh[i].value(u"k")));
                EXPECT_EQ(asInt(kept[i].value(u"n")), asInt(fresh[i].value(u"n")));
                // Sums are compared within 1e-6 because floating-point sums built in a different
                // order may differ slightly.
                for (const char16_t *c : {u"a", u"b", u"c"})
                    EXPECT_NEAR(asDouble(kept[i].value(c)), asDouble(fresh[i].value(c)), 1e-6);
            }
        }
    }

    // scalar() returns a double, so the id is cast back to an integer.
    std::int64_t lastSale()
    {
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    }

    std::int64_t vendor = 0, meena = 0, ganesh = 0, rice = 0, dal = 0;
};

} // namespace

TEST_F(ReportQueriesTest, MonthTotalsFollowEveryChangeAndAreMadeAgainWhenOutdated)
{
    // Twelve sales give every month of the spread some bills, with both paid and unpaid statuses.
    sell(12);
    expectTotalsAgree();
    const std::int64_t id = lastSale();
    PaymentModel payment;
    payment.referenceType = QStringLiteral("Sale");
    payment.referenceId = id;
    payment.paymentType = QStringLiteral("Received");
    payment.amount = 3.25;
    payment.paymentMethod = QStringLiteral("Cash");
    payment.paymentDate = day(QStringLiteral("2025-06-01"));
    payment.createdBy = 1;
    // A payment against the newest sale changes its paid and balance amounts, and the kept totals
    // must follow.
    db().addPaymentTransaction(payment, 0);
    expectTotalsAgree();
    const auto line = static_cast<std::int64_t>(
        scalar(QStringLiteral("SELECT MIN(id) FROM sale_items WHERE sale_id = ?"), {id}));
    // Corrects the first line of that sale through the ledger, which changes the line sums.
    db().updateSaleItemTransaction(line, 3, 0, 99.5);
    expectTotalsAgree();
    // A sale moved to another month or buyer takes its lines along; a line changes its product.
    db().rawQuery(QStringLiteral("UPDATE sales SET sale_date = '2024-12-31T10:00:00.000' WHERE id = ?"),
                  {id});
    expectTotalsAgree();
    db().rawQuery(QStringLiteral("UPDATE sales SET sale_date = '2024-12-05T10:00:00.000' WHERE id = ?"),
                  {id}); // another day of the same month
    expectTotalsAgree();
    // The sale moves to whichever buyer it does not have now, and its line is then moved to dal.
    db().rawQuery(
        QStringLiteral("UPDATE sales SET customer_id = ? WHERE id = ?"),
        {scalar(QStringLiteral("SELECT customer_id FROM sales WHERE id = ?"), {id}) == meena ? ganesh : meena,
         id});
    db().rawQuery(QStringLiteral("UPDATE sale_items SET product_id = ? WHERE id = ?"), {dal, line});
    expectTotalsAgree();
    // Lines and then their sale deleted; and a sale deleted before its lines, as a store without foreign
    // keys allows.
    db().rawQuery(QStringLiteral("DELETE FROM fifo_batch_consumption WHERE sale_id IN (?, ?)"), {id, id - 1});
    db().rawQuery(
        QStringLiteral("DELETE FROM payments WHERE reference_type = 'Sale' AND reference_id IN (?, ?)"),
        {id, id - 1});
    db().rawQuery(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {id});
    db().rawQuery(QStringLiteral("DELETE FROM sales WHERE id = ?"), {id});
    expectTotalsAgree();
    // With foreign keys off, the sale can go while its lines remain, and the lines are deleted
    // afterwards; the kept totals must still match.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().rawQuery(QStringLiteral("DELETE FROM sales WHERE id = ?"), {id - 1});
    db().rawQuery(QStringLiteral("DELETE FROM sale_items WHERE sale_id = ?"), {id - 1});
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = ON"));
    expectTotalsAgree();

    // A store from the version whose month table held counts only (written since by a program that knew
    // nothing of the tables), and with a line trigger lost: the next opening makes all of them again.
    for (const Row &t : db().rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'bill_listing_%'")))
        db().rawQuery(QStringLiteral("DROP TRIGGER ") + asString(t.cells().front().second));
    db().rawQuery(QStringLiteral("DROP TABLE bill_month_counts"));
    // The month table comes back in its counts-only form, without the sum columns the fresh
    // queries compare.
    db().rawQuery(QStringLiteral("CREATE TABLE bill_month_counts (kind TEXT NOT NULL, month TEXT NOT NULL, "
                                 "payment_status TEXT NOT NULL, bills INTEGER NOT NULL, "
                                 "PRIMARY KEY (kind, month, payment_status)) WITHOUT ROWID"));
    db().rawQuery(QStringLiteral("DROP TRIGGER sale_line_totals_insert"));
    // This sale is written while the tables are out of date, so only a rebuild can bring it into
    // the totals.
    const auto more = saleLine(rice, 2, 30);
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-LATE"), QStringLiteral("2025-03-03"), {more}),
                             {more});
    // Closing makes the next db() open the store again, and the totals check after that passes
    // only if opening rebuilt the tables and triggers.
    DatabaseHelper::instance().close();
    expectTotalsAgree();
    // The bill list count read through the rebuilt tables matches the real number of sales.
    EXPECT_EQ(db().getBillListSums(QStringLiteral("Sale"), {}).count,
              static_cast<std::int64_t>(scalar(QStringLiteral("SELECT COUNT(*) FROM sales"))));
}

TEST(SkipMonthsTest, WholeMonthsBeforeTheWindowAreSkipped)
{
    // The months are listed out of order; the cases show the walk goes by month key, with March
    // taken first from the newest end. The counts are Jan 10, Feb 20 and Mar 5.
    const std::vector<std::pair<QString, std::int64_t>> months = {
        {"2025-01", 10}, {"2025-03", 5}, {"2025-02", 20}};
    // Each case gives a window offset, the end it counts from, the month bound expected and the
    // offset left inside the bounded part.
    const struct
    {
        std::int64_t offset;
        bool fromOldest;
        QString bound;
        std::int64_t left;
    } cases[] = {
        {0, false, "", 0},                                    // the newest month holds the window
        {4, false, "", 4},          {5, false, "2025-03", 0}, // March skipped: dates below March
        {24, false, "2025-03", 19},                           // February is not wholly before the window
        {25, false, "2025-02", 0},  {35, false, "2025-01", 0},
        {9, true, "", 9},           {10, true, "2025-02", 0}, // January skipped: dates from February on
        {31, true, "2025-03", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        const bill_listing::MonthSkip skip = bill_listing::skipMonths(months, c.offset, c.fromOldest);
        EXPECT_EQ(skip.bound, c.bound);
        EXPECT_EQ(skip.offset, c.left);
    }
    // Odd dates stop the walk: their month key does not bound them.
    const bill_listing::MonthSkip odd = bill_listing::skipMonths({{"", 3}, {"2025-01", 4}}, 5, true);
    // The empty key is the oldest month and stops the walk at once, so no bound is set and the
    // offset stays at 5.
    EXPECT_EQ(odd.bound, QString());
    EXPECT_EQ(odd.offset, 5);
}

TEST_F(ReportQueriesTest, WindowsAnywhereInTheListsMatchThePlainQueries)
{
    sell(40);
    // A sale with an empty date has no month that can bound it, so the windows must still place it
    // correctly.
    db().rawQuery(QStringLiteral("UPDATE sales SET sale_date = '' WHERE invoice_number = 'INV-0007'"));
    // Collects the ids of the rows a window returns, in order.
    const auto ids = [](const auto &rows) {
        std::vector<std::int64_t> out;
        for (const auto &r : rows)
            out.push_back(r.id);
        return out;
    };
    // Runs the plain query with LIMIT and OFFSET added and returns the first column of each row.
    const auto plain = [&](const QString &sql, std::int64_t offset, std::int64_t limit) {
        std::vector<std::int64_t> out;
        for (const Row &r : db().rawQuery(sql + QStringLiteral(" LIMIT ? OFFSET ?"), {limit, offset}))
            out.push_back(asInt(r.cells().front().second));
        return out;
    };
    // The plain orders the lists must reproduce: bills newest first with created_at and id as
    // tiebreaks, and lines grouped by sale with lines in id order.
    const QString bills =
        QStringLiteral("SELECT id FROM sales ORDER BY sale_date DESC, created_at DESC, id DESC");
    const QString lines = QStringLiteral("SELECT i.id FROM sale_items i JOIN sales s ON s.id = i.sale_id "
                                         "ORDER BY s.sale_date DESC, s.id DESC, i.id");
    const std::int64_t billCount = db().getBillListSums(QStringLiteral("Sale"), {}).count;
    const std::int64_t lineCount = db().getSoldLineSums({}).count;
    ASSERT_EQ(billCount, 40);
    ASSERT_EQ(lineCount, 79); // 14 sales of one line, 13 of two, 13 of three
    // Offsets step by 3 across the whole line count, so the windows start in every month and
    // across the odd date.
    for (std::int64_t offset = 0; offset < lineCount; offset += 3) {
        SCOPED_TRACE(offset);
        for (const bool fromOldest : {false, true}) {
            // From the oldest end, `offset` counts from there and the rows come back in list order.
            const auto window = [&](std::int64_t count, std::int64_t limit) {
                // From the oldest end, offset rows are skipped from the end, so the plain query
                // starts at count − offset − limit. With 40 bills, offset 3 and limit 7, it starts
                // at 30.
                return fromOldest ? count - offset - limit : offset;
            };
            // Only windows that lie wholly inside the list are compared.
            if (offset + 7 <= billCount) {
                EXPECT_EQ(ids(db().getBillListWindow(QStringLiteral("Sale"), {}, offset, 7, fromOldest)),
                          plain(bills, window(billCount, 7), 7));
            }
            if (offset + 5 <= lineCount) {
                EXPECT_EQ(ids(db().getSoldLinesWindow({}, offset, 5, fromOldest)),
                          plain(lines, window(lineCount, 5), 5));
            }
        }
    }

    // A search: the invoice number, the buyer's or the product's name, in any letter case; read through the
    // matches or along the dates, the rows are the same. "ganesh" finds a buyer, a product sold to him and to
    // others, and invoice numbers of both buyers: no line or bill may count twice.
    const auto ghee = addProduct(QStringLiteral("Ganesh Ghee"));
    buy(vendor, ghee, 100, 50, QStringLiteral("2025-01-01"));
    // One sale to Ganesh with a GANESH invoice (buyer and invoice both match), one to Meena with a
    // GANESH invoice, and one to Meena matched only through its ghee line.
    for (const auto &[buyer, invoice] : {std::pair{ganesh, "GANESH-SPECIAL-1"}, std::pair{meena, "GANESH-2"},
                                         std::pair{meena, "INV-9000"}}) {
        const std::vector<SaleItemModel> lines = {saleLine(ghee, 1, 60), saleLine(rice, 2, 15)};
        db().saveSaleTransaction(
            sale(buyer, QString::fromLatin1(invoice), QStringLiteral("2025-02-10"), lines), lines);
    }
    // Each search text comes with the plain condition for its matching lines and for its matching
    // bills. The "dal" bill condition of "0" shows that the bill search does not look at product
    // names.
    const struct
    {
        const char *text;
        const char *where; // over the lines i and their sales s
        const char *bills; // over the sales s
    } searches[] = {
        {"inv-001", "s.invoice_number LIKE '%inv-001%'", "s.invoice_number LIKE '%inv-001%'"},
        {"GANESH",
         "s.customer_id = (SELECT id FROM customers WHERE name = 'Ganesh Traders') OR i.product_id = (SELECT "
         "id "
         "FROM products WHERE name = 'Ganesh Ghee') OR s.invoice_number LIKE '%ganesh%'",
         "s.customer_id = (SELECT id FROM customers WHERE name = 'Ganesh Traders') OR s.invoice_number LIKE "
         "'%ganesh%'"},
        {"dal", "i.product_id = (SELECT id FROM products WHERE name = 'Toor Dal')", "0"},
        {"Meena", "s.customer_id = (SELECT id FROM customers WHERE name = 'Meena Stores')",
         "s.customer_id = (SELECT id FROM customers WHERE name = 'Meena Stores')"},
        {"9", "s.invoice_number LIKE '%9%'", "s.invoice_number LIKE '%9%'"}, // too short for the index
        {"0%", "0", "0"}, // the wildcard is taken literally
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.text);
        // All matching lines in list order; the limit of 1000 is above the row count.
        const QString matching =
            QStringLiteral("SELECT i.id FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE %1 "
                           "ORDER BY s.sale_date DESC, s.id DESC, i.id")
                .arg(QLatin1String(s.where));
        const auto all = plain(matching, 0, 1000);
        // For sold lines, the sums carry total amount, cost and profit in the total, paid and
        // balance fields.
        const ReportSums sums = db().getSoldLineSums(QString::fromUtf8(s.text));
        EXPECT_EQ(sums.count, static_cast<std::int64_t>(all.size()));
        const QString lineSums =
            QStringLiteral("SELECT COALESCE(SUM(i.%1), 0) FROM sale_items i JOIN sales s "
                           "ON s.id = i.sale_id WHERE %2");
        EXPECT_NEAR(sums.total, scalar(lineSums.arg(QStringLiteral("total_amount"), QLatin1String(s.where))),
                    1e-6);
        EXPECT_NEAR(sums.paid, scalar(lineSums.arg(QStringLiteral("total_cost"), QLatin1String(s.where))),
                    1e-6);
        EXPECT_NEAR(sums.balance, scalar(lineSums.arg(QStringLiteral("profit"), QLatin1String(s.where))),
                    1e-6);
        // Bill sums must count each matching bill once, even when several of its lines or fields
        // match.
        const ReportSums billSums = db().getBillListSums(QStringLiteral("Sale"), QString::fromUtf8(s.text));
        const QString plainBills = QStringLiteral("SELECT %1 FROM sales s WHERE %2");
        EXPECT_EQ(billSums.count, static_cast<std::int64_t>(scalar(
                                      plainBills.arg(QStringLiteral("COUNT(*)"), QLatin1String(s.bills)))));
        EXPECT_NEAR(
            billSums.total,
            scalar(plainBills.arg(QStringLiteral("COALESCE(SUM(total_amount), 0)"), QLatin1String(s.bills))),
            1e-6);
        EXPECT_NEAR(billSums.balance,
                    scalar(plainBills.arg(QStringLiteral("COALESCE(SUM(balance_amount), 0)"),
                                          QLatin1String(s.bills))),
                    1e-6);
        // The window is read with a match count of -1 and with the count already known, and both
        // reads must give the same rows.
        for (const std::int64_t matches : {std::int64_t{-1}, sums.count}) {
            EXPECT_EQ(ids(db().getSoldLinesWindow(QString::fromUtf8(s.text), 1, 1000, false, matches)),
                      plain(matching, 1, 1000));
            // Three rows two from the oldest end.
            if (sums.count >= 5) {
                // From the oldest end, offset 2 with 3 rows starts at count − 2 − 3 in list order.
                EXPECT_EQ(ids(db().getSoldLinesWindow(QString::fromUtf8(s.text), 2, 3, true, matches)),
                          plain(matching, sums.count - 5, 3));
            }
        }
        // The bill count read by itself agrees with the count in the sums.
        const std::int64_t bills = db().countBillList(QStringLiteral("Sale"), QString::fromUtf8(s.text));
        EXPECT_EQ(bills, billSums.count);
        // Passing the known bill count must not change the window compared with leaving it out.
        for (const bool fromOldest : {false, true})
            EXPECT_EQ(ids(db().getBillListWindow(QStringLiteral("Sale"), QString::fromUtf8(s.text), 1, 5,
                                                 fromOldest, bills)),
                      ids(db().getBillListWindow(QStringLiteral("Sale"), QString::fromUtf8(s.text), 1, 5,
                                                 fromOldest)));
    }
}

TEST_F(ReportQueriesTest, EditLogNewestFirstSearchedByWhoWhatAndRecord)
{
    sell(2);
    const std::int64_t id = lastSale();
    const auto line = static_cast<std::int64_t>(
        scalar(QStringLiteral("SELECT MIN(id) FROM sale_items WHERE sale_id = ?"), {id}));
    // The line correction writes an audit row titled "Line corrected" whose description contains
    // an arrow between old and new values.
    db().updateSaleItemTransaction(line, 2, 0, 14);
    // A second log row whose description contains % and _, to check that search takes them as
    // plain characters.
    db().rawQuery(
        QStringLiteral("INSERT INTO audit_logs (user_id, action, module, reference_type, reference_id, "
                       "description, created_at) VALUES (1, 'Bulk amount changed', 'Vendors', 'Vendor', "
                       "7, 'Ravi Farms: bulk amount 100%_ off', '2026-02-01T10:00:00.000')"));
    ASSERT_EQ(db().countEditLog({}), 2);
    const std::vector<EditLogRow> rows = db().getEditLogWindow({}, 0, 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, QStringLiteral("Bulk amount changed"));
    EXPECT_EQ(rows[0].referenceType, QStringLiteral("Vendor"));
    EXPECT_EQ(rows[0].referenceId, 7);
    EXPECT_EQ(rows[1].action, QStringLiteral("Line corrected"));
    EXPECT_TRUE(rows[1].description.contains(QStringLiteral("\u2192"))) << rows[1].description.toStdString();
    // From the oldest end, one row gives only the correction, which sorts last in the newest-first
    // list.
    EXPECT_EQ(db().getEditLogWindow({}, 0, 1, true), std::vector<EditLogRow>{rows[1]});

    const struct
    {
        const char *text;
        std::int64_t count;
    } searches[] = {{"line corr", 1}, {"vendor-7", 1}, {"100%_", 1}, {"0%x", 0}, {"admin", 2}, {"nobody", 0}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.text);
        // The count and the window length must agree for every search.
        EXPECT_EQ(db().countEditLog(QString::fromUtf8(s.text)), s.count);
        EXPECT_EQ(static_cast<std::int64_t>(db().getEditLogWindow(QString::fromUtf8(s.text), 0, 10).size()),
                  s.count);
    }
}
