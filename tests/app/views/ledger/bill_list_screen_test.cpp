/*
 * Opens the bill list screen for sales or purchases over a ledger fixture whose clock is fixed at
 * noon on 10 January 2026. It checks the table model's columns, the four tiles, search, the empty
 * state and the error state. Rows are read through column(), and searches go through the screen's
 * search field, applied at once by flush(). A separate check loads BillList directly and compares
 * its rows with a plain SQL query over the same table and order.
 */
#include "components/list_page.h"
#include "components/search_field.h"
#include "components/stat_card.h"
#include "controllers/bill_list.h"
#include "support/ledger_fixture.h"
#include "views/bills/bill_list_screen.h"

#include <QDate>
#include <QPushButton>

#include <memory>

namespace {

class BillListScreenTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        setClockForTesting([] { return ClockReading{QDateTime(QDate(2026, 1, 10), QTime(12, 0))}; });
    }
    // The navigate callback stores the last route in navigated for the empty-state check.
    std::unique_ptr<BillListScreen> open(const QString &type)
    {
        auto screen =
            std::make_unique<BillListScreen>(type, [this](const QString &route) { navigated = route; });
        screen->resize(1280, 800);
        screen->show();
        return screen;
    }
    static QStringList column(const ListTableModel &model, int c)
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.cellAt(r, c).text;
        return texts;
    }
    void search(BillListScreen &screen, const QString &text)
    {
        screen.searchField()->setText(text);
        // flush makes the typed text take effect before the caller reads the model.
        screen.searchField()->flush();
    }
    QString navigated;
};

} // namespace

TEST_F(BillListScreenTest, SalesRowsTilesSearchAndActions)
{
    const auto vendor = addVendor();
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    const auto ganesh = addCustomer(QStringLiteral("Ganesh Traders"));
    const auto rice = addProduct(QStringLiteral("Basmati Rice"));
    const auto dal = addProduct(QStringLiteral("Toor Dal"));
    buy(vendor, rice, 100, 10);
    buy(vendor, dal, 100, 10);
    // Line totals: one is 100 and two is 2 × 50 = 100. So INV-101 totals 100, INV-102 totals 200,
    // and INV-103, with one listed twice, totals 300.
    const auto one = saleLine(rice, 1, 100);
    const auto two = saleLine(dal, 2, 50);
    // Paid in full, a balance of 0.01, and a bill of a buyer whose record is gone.
    db().saveSaleTransaction(sale(meena, QStringLiteral("INV-101"), QStringLiteral("2026-01-10"), {one}, 100),
                             {one});
    db().saveSaleTransaction(
        sale(ganesh, QStringLiteral("INV-102"), QStringLiteral("2026-01-10"), {one, two}, 199.99),
        {one, two});
    db().saveSaleTransaction(
        sale(meena, QStringLiteral("INV-103"), QStringLiteral("2025-12-31"), {one, two, one}, 0),
        {one, two, one});
    // Foreign keys are off just long enough to point INV-103 at a customer id that does not exist.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().rawQuery(QStringLiteral("UPDATE sales SET customer_id = 999 WHERE invoice_number = 'INV-103'"));
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = ON"));

    auto screen = open(QStringLiteral("Sale"));
    ASSERT_EQ(screen->body(), ListPage::Body::Table);
    const ListTableModel &m = screen->model();
    // Newest date first, then the newest creation.
    EXPECT_EQ(column(m, 0), (QStringList{"INV-102", "INV-101", "INV-103"}));
    EXPECT_EQ(column(m, 1), (QStringList{"10 Jan 2026", "10 Jan 2026", "31 Dec 2025"}));
    // The bill without a customer record shows the fallback name Standard Customer.
    EXPECT_EQ(column(m, 2), (QStringList{"Ganesh Traders", "Meena Stores", "Standard Customer"}));
    // Items counts lines, so INV-103's repeated rice line counts twice.
    EXPECT_EQ(column(m, 3), (QStringList{"2 items", "1 item", "3 items"}));
    // Balances: 200 - 199.99 = 0.01, 100 - 100 = 0, and 300 - 0 = 300.
    EXPECT_EQ(column(m, 6), (QStringList{"\u20B90.01", "\u20B90.00", "\u20B9300.00"}));
    EXPECT_EQ(column(m, 7), (QStringList{"PARTIAL", "PAID", "UNPAID"}));
    // Only a bill with money still due offers Collect beside Invoice.
    EXPECT_EQ(m.cellAt(0, 8).actions, (QStringList{"Invoice|print", "Collect|add"}));
    EXPECT_EQ(m.cellAt(1, 8).actions, (QStringList{"Invoice|print"}));
    // 600.00 is the three bills together and 300.01 is the two open balances; the two 300.00 tiles
    // equal the two bills dated 10 January.
    EXPECT_EQ(screen->tile(0)->value(), QStringLiteral("\u20B9300.00"));
    EXPECT_EQ(screen->tile(1)->value(), QStringLiteral("\u20B9300.00"));
    EXPECT_EQ(screen->tile(2)->value(), QStringLiteral("\u20B9300.01"));
    EXPECT_EQ(screen->tile(3)->value(), QStringLiteral("\u20B9600.00"));

    const struct
    {
        const char *text;
        QStringList invoices;
    } searches[] = {
        {"  MEENA ", {"INV-101"}}, // the bill whose buyer is gone is not found by a name
        {"v-10", {"INV-102", "INV-101", "INV-103"}},
        {"103", {"INV-103"}},
        {"standard", {}},
        {"", {"INV-102", "INV-101", "INV-103"}},
    };
    // Search trims leading spaces, ignores case and matches invoice numbers and stored buyer
    // names, but not the fallback name. No match switches the body to the empty view.
    for (const auto &s : searches) {
        SCOPED_TRACE(s.text);
        search(*screen, QString::fromUtf8(s.text));
        EXPECT_EQ(column(m, 0), s.invoices);
        EXPECT_EQ(screen->body(), s.invoices.isEmpty() ? ListPage::Body::Empty : ListPage::Body::Table);
    }
}

TEST_F(BillListScreenTest, NoPurchasesShowZeroTilesAndTheWayToRecordOne)
{
    auto screen = open(QStringLiteral("Purchase"));
    EXPECT_EQ(screen->body(), ListPage::Body::Empty);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen->tile(i)->value(), QStringLiteral("\u20B90.00"));
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("emptyAction"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Add Purchase Bill"));
    button->click();
    EXPECT_EQ(navigated, QStringLiteral("/new_purchase"));
}

TEST_F(BillListScreenTest, WindowsJoinIntoThePlainListAndFailuresAreShown)
{
    const auto meena = addCustomer(QStringLiteral("Meena Stores"));
    db().rawQuery(QStringLiteral("BEGIN"));
    // 450 bills are inserted in one transaction, with sale dates spread over 1 to 7 January and
    // creation minutes repeating every 50. Many rows therefore tie on both keys, and only the id
    // orders them.
    for (int i = 0; i < 450; ++i)
        db().rawQuery(
            QStringLiteral("INSERT INTO sales (invoice_number, customer_id, sale_date, subtotal, discount, "
                           "tax, total_amount, paid_amount, balance_amount, payment_status, payment_method, "
                           "created_by, created_at, updated_at) VALUES (?, ?, ?, 1, 0, 0, 1, 0, 1, 'Unpaid', "
                           "'Cash', 1, ?, ?)"),
            {QStringLiteral("INV-%1").arg(i), meena,
             QStringLiteral("2026-01-%1").arg(1 + i % 7, 2, 10, QLatin1Char('0')),
             QStringLiteral("2026-01-01T10:%1:00.000").arg(i % 50, 2, 10, QLatin1Char('0')),
             QStringLiteral("2026-01-01T10:00:00.000")});
    db().rawQuery(QStringLiteral("COMMIT"));
    for (const QString &text : {QString(), QStringLiteral("inv-1")}) {
        SCOPED_TRACE(text.toStdString());
        QStringList expected;
        // The expected order comes straight from SQL using the same keys, newest first, with the
        // search wrapped in % for LIKE; an empty search matches every bill.
        for (const Row &r :
             db().rawQuery(QStringLiteral("SELECT invoice_number FROM sales WHERE invoice_number LIKE ? "
                                          "ORDER BY sale_date DESC, created_at DESC, id DESC"),
                           {QLatin1Char('%') + text + QLatin1Char('%')}))
            expected << std::get<QString>(r.value(u"invoice_number"));
        BillList list(QStringLiteral("Sale"));
        list.setSearch(text);
        list.load();
        ASSERT_EQ(list.rowCount(), expected.size());
        QStringList got(expected.size());
        // Rows are fetched from the last to the first, so each index must give the row SQL puts
        // there whatever order the rows are asked for.
        for (int i = list.rowCount() - 1; i >= 0; --i)
            got[i] = list.row(i).invoiceNumber;
        EXPECT_EQ(got, expected);
    }

    auto screen = open(QStringLiteral("Sale"));
    // Renaming the table makes the next load fail.
    db().rawQuery(QStringLiteral("ALTER TABLE sales RENAME TO sales_gone"));
    screen->list().load();
    EXPECT_EQ(screen->body(), ListPage::Body::Error);
    EXPECT_TRUE(screen->errorText().startsWith(QStringLiteral("Failed to load sales: ")));
    // The tiles keep the 450.00 from the earlier load, which is 450 bills of 1 each.
    EXPECT_EQ(screen->tile(3)->value(), QStringLiteral("\u20B9450.00"));
}
