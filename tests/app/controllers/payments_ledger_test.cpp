/*
 * Checks PaymentsLedger against payments inserted straight into the store. PaymentsLedger loads
 * payment rows into a list read by index and totals money in and out for the current day and
 * month. The fixture pins the clock to noon on 10 January 2026 and saves one purchase and one sale
 * for payments to point at. It then empties the payments table, so each test sees only what it
 * inserts through pay. The tests cover the four totals, that rows read by index match a plain SQL
 * listing under every channel and search filter, and that a failed reload keeps the earlier rows
 * and totals while setting an error.
 */
#include "controllers/payments_ledger.h"
#include "support/ledger_fixture.h"

#include <QDate>

#include <algorithm>

namespace {

// Payments written straight into the store, so any type, method, date and bill can be tried.
class PaymentsLedgerTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Pinning the clock makes "today" 2026-01-10 and "this month" January 2026, and the
        // payment dates in the tests are chosen around those two.
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 10), QTime(12, 0))}; });
        meena = addCustomer(QStringLiteral("Meena Stores"));
        ravi = addVendor(QStringLiteral("Ravi Farms"));
        rice = addProduct(QStringLiteral("Basmati Rice"));
        const auto bought = purchaseLine(rice, 100, 10);
        db().savePurchaseTransaction(
            purchase(ravi, QStringLiteral("PUR-0001"), QStringLiteral("2026-01-01"), {bought}), {bought});
        // The purchase just saved is taken as the largest id in purchases, and Purchase payments
        // point at it; saleId below is found the same way.
        purchaseId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchases")));
        const auto sold = saleLine(rice, 1, 20);
        db().saveSaleTransaction(
            sale(meena, QStringLiteral("INV-0042"), QStringLiteral("2026-01-02"), {sold}), {sold});
        saleId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
        // Clearing payments after both bills are saved means the totals and row counts in each
        // test come only from rows that test inserts.
        db().rawQuery(QStringLiteral("DELETE FROM payments"));
    }

    // Inserts one payment with bound parameters; created_by is fixed at 1 and created_at copies
    // the payment date. An empty reference is bound as a default Value rather than an empty
    // string, so the plain listing in the window test can skip it as null.
    void pay(const QString &referenceType, std::int64_t referenceId, const QString &type, double amount,
             const QString &method, const QString &date, const QString &reference = {})
    {
        db().rawQuery(
            QStringLiteral("INSERT INTO payments (reference_type, reference_id, payment_type, amount, "
                           "payment_method, payment_date, reference_number, created_by, created_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {referenceType, referenceId, type, amount, method, date,
             reference.isEmpty() ? Value() : Value(reference), date});
    }

    // Filled in by SetUp; zero only before it runs.
    std::int64_t meena = 0, ravi = 0, rice = 0, saleId = 0, purchaseId = 0;
};

} // namespace

TEST_F(PaymentsLedgerTest, MoneyInAndOutOfTheDayAndTheMonth)
{
    // Trace of the totals: today's inflow is 100 received, minus the 30 reversal, plus the 5
    // receipt, giving 75. The month adds the 40 from 3 January for 115. The 1000 dated 31 December
    // falls in neither total, yet all seven rows are still listed.
    pay(QStringLiteral("Sale"), saleId, QStringLiteral("Received"), 100, QStringLiteral("Cash"),
        QStringLiteral("2026-01-10T09:00:00.000"));
    pay(QStringLiteral("Sale"), saleId, QStringLiteral("Received"), 40, QStringLiteral("Cash"),
        QStringLiteral("2026-01-03T09:00:00.000")); // this month only
    pay(QStringLiteral("Sale"), saleId, QStringLiteral("Received"), 1000, QStringLiteral("Cash"),
        QStringLiteral("2025-12-31T23:59:59.000")); // last month: neither
    // A reversal is stored as a negative amount, and the test expects it to lower the inflow
    // rather than count as outflow.
    pay(QStringLiteral("Sale"), saleId, QStringLiteral("Reversal"), -30, QStringLiteral("Cash"),
        QStringLiteral("2026-01-10T10:00:00.000"));
    // A date with no time part still counts as today's outflow.
    pay(QStringLiteral("Purchase"), purchaseId, QStringLiteral("Paid"), 70, QStringLiteral("UPI"),
        QStringLiteral("2026-01-10"));
    pay(QStringLiteral("Purchase"), purchaseId, QStringLiteral("RECEIPT"), 5, QStringLiteral("UPI"),
        QStringLiteral("2026-01-10T11:00:00.000")); // a receipt is money in whatever its bill
    // An Expense row with no bill behind it counts toward the month's outflow but not the day's,
    // being dated 2 January.
    pay(QStringLiteral("Expense"), 7, QStringLiteral("Paid"), 9, QStringLiteral("Cash"),
        QStringLiteral("2026-01-02T11:00:00.000"));
    PaymentsLedger ledger;
    ledger.load();
    EXPECT_EQ(ledger.error(), QString());
    EXPECT_DOUBLE_EQ(ledger.todayInflow(), 100 - 30 + 5);
    EXPECT_DOUBLE_EQ(ledger.monthInflow(), 100 - 30 + 5 + 40);
    EXPECT_DOUBLE_EQ(ledger.todayOutflow(), 70);
    EXPECT_DOUBLE_EQ(ledger.monthOutflow(), 70 + 9);
    EXPECT_EQ(ledger.rowCount(), 7);
}

TEST_F(PaymentsLedgerTest, WindowsJoinIntoThePlainListForEveryFilter)
{
    // More rows than two windows, many on the same day, with every kind of reference and method.
    const QStringList methods = {QStringLiteral("Cash"),         QStringLiteral("UPI"),
                                 QStringLiteral("UPI / Online"), QStringLiteral("upi / online"),
                                 QStringLiteral("Credit Card"),  QStringLiteral("Bank Transfer"),
                                 QStringLiteral("Cheque")};
    // Wrapping the 450 inserts in one explicit transaction commits them together.
    db().rawQuery(QStringLiteral("BEGIN"));
    for (int i = 0; i < 450; ++i) {
        const QString date =
            QStringLiteral("2026-01-%1T10:00:00.000").arg(1 + i % 9, 2, 10, QLatin1Char('0'));
        const QString method = methods[i % methods.size()];
        // Every fourth row gets a reference such as TXN8_%, whose % and _ are plain text, so the
        // "_%" search below passes only if they are matched as characters.
        const QString ref = i % 4 == 0 ? QStringLiteral("TXN%1_%").arg(i) : QString();
        // Of every five rows, two are sales, one is a purchase, one is a sale whose bill does not
        // exist and one is an expense, covering each branch of the party and invoice columns.
        switch (i % 5) {
        case 0:
        case 1:
            pay(QStringLiteral("Sale"), saleId, QStringLiteral("Received"), i, method, date, ref);
            break;
        case 2:
            pay(QStringLiteral("Purchase"), purchaseId, QStringLiteral("Paid"), i, method, date, ref);
            break;
        case 3:
            pay(QStringLiteral("Sale"), 999, QStringLiteral("Received"), i, method, date, ref); // bill gone
            break;
        default:
            pay(QStringLiteral("Expense"), i, QStringLiteral("Paid"), i, method, date, ref);
        }
    }
    db().rawQuery(QStringLiteral("COMMIT"));

    // The whole ledger in its order, read plainly, and the filters as the list applies them.
    std::vector<PaymentLedgerRow> plain;
    // Party is the customer for sales, the vendor for purchases and Direct otherwise. Invoice is
    // the bill's number or, for other types, the type and reference id, such as Expense-4. Rows
    // run newest date first, with the higher id breaking ties. For a sale pointing at bill 999 the
    // left joins leave both party and invoice null.
    for (const Row &r : db().rawQuery(QStringLiteral(
             "SELECT p.id, p.reference_type, p.payment_method, p.reference_number, "
             "CASE p.reference_type WHEN 'Sale' THEN c.name WHEN 'Purchase' THEN v.name ELSE 'Direct' END AS "
             "party, "
             "CASE p.reference_type WHEN 'Sale' THEN s.invoice_number WHEN 'Purchase' THEN pu.invoice_number "
             "ELSE p.reference_type || '-' || p.reference_id END AS invoice FROM payments p "
             "LEFT JOIN sales s ON p.reference_type = 'Sale' AND s.id = p.reference_id "
             "LEFT JOIN customers c ON c.id = s.customer_id "
             "LEFT JOIN purchases pu ON p.reference_type = 'Purchase' AND pu.id = p.reference_id "
             "LEFT JOIN vendors v ON v.id = pu.vendor_id ORDER BY p.payment_date DESC, p.id DESC"))) {
        PaymentLedgerRow row;
        row.id = std::get<std::int64_t>(r.value(u"id"));
        row.paymentMethod = std::get<QString>(r.value(u"payment_method"));
        // Null columns are skipped: the reference stays an empty string, while party and invoice
        // stay unset optionals that the filter below reads as empty text.
        if (const Value ref = r.value(u"reference_number"); !isNull(ref))
            row.referenceNumber = std::get<QString>(ref);
        if (const Value party = r.value(u"party"); !isNull(party))
            row.partyName = std::get<QString>(party);
        if (const Value invoice = r.value(u"invoice"); !isNull(invoice))
            row.invoiceRef = std::get<QString>(invoice);
        plain.push_back(row);
    }
    // ASSERT stops the test here, so a short read never feeds the comparisons.
    ASSERT_EQ(plain.size(), 450u);

    const struct
    {
        const char *channel;
        const char *search;
    } cases[] = {
        {"All Channels", ""},
        {"UPI / Online", ""},
        {"Credit Card", ""},
        {"Cheque", ""},
        {"All Channels", "meena"},
        {"All Channels", "INV-0"},
        {"All Channels", "ur-"},
        {"All Channels", "direct"},
        {"All Channels", "_%"},
        {"All Channels", "xp"},
        {"Cash", "txn1"},
        {"All Channels", "  RAVI  "},
        {"All Channels", "nothing like it"},
    };
    for (const auto &cs : cases) {
        const QString channel = QString::fromUtf8(cs.channel);
        // The expected side trims and lowercases the search, while the ledger is handed the raw
        // text below, so a case like "  RAVI  " passes only if the ledger does the same.
        const QString search = QString::fromUtf8(cs.search).trimmed().toLower();
        SCOPED_TRACE(std::string(cs.channel) + " / " + cs.search);
        std::vector<std::int64_t> expected;
        for (const PaymentLedgerRow &r : plain) {
            // Channels compare exactly, so "upi / online" rows are kept only by All Channels,
            // while "UPI / Online" also takes plain "UPI" rows.
            const bool channelOk =
                channel == QLatin1String("All Channels") || r.paymentMethod == channel ||
                (channel == QLatin1String("UPI / Online") && r.paymentMethod == QLatin1String("UPI"));
            // A row passes when the search is a substring of its party, invoice, reference or
            // method: "ur-" catches PUR-0001, "xp" catches Expense-n and "direct" catches every
            // expense.
            const bool searchOk =
                search.isEmpty() || r.partyName.value_or(QString()).toLower().contains(search) ||
                r.invoiceRef.value_or(QString()).toLower().contains(search) ||
                r.referenceNumber.toLower().contains(search) || r.paymentMethod.toLower().contains(search);
            if (channelOk && searchOk)
                expected.push_back(r.id);
        }
        PaymentsLedger ledger;
        ledger.setChannel(channel);
        ledger.setSearch(QString::fromUtf8(cs.search));
        ledger.load();
        // Counts are asserted first, so the index loop below never reads past the ledger's rows.
        ASSERT_EQ(ledger.rowCount(), static_cast<int>(expected.size()));
        // Read back to front, so windows are read from both ends and let go of on the way.
        std::vector<std::int64_t> got(expected.size());
        // Filling got by index keeps the comparison in list order, even though reading runs from
        // the last row down.
        for (int i = ledger.rowCount() - 1; i >= 0; --i)
            got[static_cast<std::size_t>(i)] = ledger.row(i).id;
        EXPECT_EQ(got, expected);
        EXPECT_EQ(ledger.error(), QString());
    }
}

TEST_F(PaymentsLedgerTest, AFailedLoadKeepsWhatWasShownAndSaysWhy)
{
    pay(QStringLiteral("Sale"), saleId, QStringLiteral("Received"), 100, QStringLiteral("Cash"),
        QStringLiteral("2026-01-10T09:00:00.000"));
    PaymentsLedger ledger;
    ledger.load();
    ASSERT_EQ(ledger.rowCount(), 1);
    // The open reads the day flows and the counts the triggers keep, not the payments themselves.
    db().rawQuery(QStringLiteral("ALTER TABLE payment_day_flows RENAME TO flows_gone"));
    // The reload now fails on the renamed table. The ledger must keep the one row and the 100
    // inflow from the first load, clear its loading flag and report the reason after its fixed
    // prefix.
    ledger.load();
    EXPECT_TRUE(ledger.error().startsWith(QStringLiteral("Error loading payments: ")));
    EXPECT_EQ(ledger.rowCount(), 1);
    EXPECT_DOUBLE_EQ(ledger.todayInflow(), 100);
    EXPECT_FALSE(ledger.isLoading());
}
