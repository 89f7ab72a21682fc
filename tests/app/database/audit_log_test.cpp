/*
 * Checks that ledger changes write audit rows. Each line correction, payment added or corrected,
 * bulk amount change and product removal adds exactly one row. That row records the current user,
 * the action, the module, the party or product concerned, and a description of values before and
 * after. The fixture seeds one purchase and one partly paid sale, then creates a user and sets it
 * as the current user, and the rows are expected to carry that user's id. The second test shows
 * that a change and its row are saved or dropped together, whether the ledger, a trigger on the
 * log, a lock or a read-only store refuses.
 */
#include "core/current_user.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"
#include "support/store_faults.h"

#include <functional>

namespace {

class AuditLogTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // Buys 100 rice at 10, then sells 4 at 25 with 40 paid, giving a sale total of 100, a
        // balance of 60 and 96 units left. Each table then holds one row, so MAX(id) finds it.
        LedgerTest::SetUp();
        vendor = addVendor(QStringLiteral("Ravi Farms"));
        rice = addProduct(QStringLiteral("Rice"));
        buy(vendor, rice, 100, 10, QStringLiteral("2026-01-01"));
        meena = addCustomer(QStringLiteral("Meena"));
        const auto line = saleLine(rice, 4, 25);
        db().saveSaleTransaction(
            sale(meena, QStringLiteral("INV-1"), QStringLiteral("2026-01-02"), {line}, 40), {line});
        saleItem = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sale_items")));
        purchaseItem =
            static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchase_items")));
        saleId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
        UserModel user;
        user.username = QStringLiteral("asha");
        user.fullName = QStringLiteral("Asha K");
        user.passwordHash = QStringLiteral("x");
        user.roleId = 2;
        asha = *db().createUser(user).id;
        // Every audit row written below is expected to carry this id; TearDown clears it again.
        current_user::set(asha);
    }
    void TearDown() override
    {
        current_user::clear();
        LedgerTest::TearDown();
    }

    // A cash payment received against the seeded sale, created by the fixture's user.
    PaymentModel payment(double amount)
    {
        PaymentModel p;
        p.referenceType = QStringLiteral("Sale");
        p.referenceId = saleId;
        p.paymentType = QStringLiteral("Received");
        p.amount = amount;
        p.paymentMethod = QStringLiteral("Cash");
        p.paymentDate = day(QStringLiteral("2026-01-10"));
        p.createdBy = asha;
        return p;
    }
    std::int64_t auditRows()
    {
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT COUNT(*) FROM audit_logs")));
    }

    // These ids are filled by SetUp and read by the tests and by payment().
    std::int64_t vendor = 0, rice = 0, meena = 0, saleItem = 0, purchaseItem = 0, saleId = 0, asha = 0;
};

} // namespace

TEST_F(AuditLogTest, EveryChangeWritesOneRowWithWhoWhatAndTheValuesBeforeAndAfter)
{
    // The quotes and percent sign check that names go into the description verbatim.
    const auto unsold = addProduct(QStringLiteral("Salt \"Tata\" 100%"));
    // The purchase's invoice number comes from the fixture, so it is read back here rather than
    // written out.
    const QString purchaseInvoice = asString(
        db().rawQuery(QStringLiteral("SELECT invoice_number FROM purchases")).front().cells()[0].second);
    // The cases run in order and build on each other. The sale correction to 2 packs × 3 at 30
    // makes 6 × 30 = 180, so a payment of 20 moves the balance from 140 to 120. Correcting that
    // payment, id 2 after the sale's own, to 35 leaves a balance of 105. The purchase correction
    // gives 10 × 12 = 120 units at 10, for 1200. Rice is on bills, so it is deactivated; the
    // unsold product is deleted.
    const struct
    {
        const char *name;
        std::function<void()> change;
        const char *action;
        const char *module;
        const char *referenceType;
        std::function<std::int64_t()> referenceId;
        QString description;
    } cases[] = {
        {"sale line", [&] { db().updateSaleItemTransaction(saleItem, 2, 3, 30); }, "Line corrected", "Sales",
         "Customer", [&] { return meena; },
         QStringLiteral(
             "Sale INV-1, Rice: packs 0.0 \u2192 2.0 \u00D7 0.0 \u2192 3.0 KG, quantity 4.0 \u2192 6.0 KG, "
             "rate \u20B925.00 \u2192 \u20B930.00, line total \u20B9100.00 \u2192 \u20B9180.00; bill "
             "total \u20B9100.00 \u2192 \u20B9180.00")},
        {"purchase line", [&] { db().updatePurchaseItemTransaction(purchaseItem, 10, 12, 10); },
         "Line corrected", "Purchases", "Vendor", [&] { return vendor; },
         QStringLiteral(
             "Purchase %1, Rice: packs 0.0 \u2192 10.0 \u00D7 0.0 \u2192 12.0 KG, quantity 100.0 "
             "\u2192 120.0 KG, rate \u20B910.00, line total \u20B91000.00 \u2192 \u20B91200.00; bill "
             "total \u20B91000.00 \u2192 \u20B91200.00")
             .arg(purchaseInvoice)},
        {"payment added", [&] { db().addPaymentTransaction(payment(20), 0); }, "Payment added", "Payments",
         "Customer", [&] { return meena; },
         QStringLiteral("Sale INV-1, payment 2: \u20B920.00 by Cash on 10 Jan 2026; bill paid \u20B940.00 "
                        "\u2192 \u20B960.00, balance \u20B9140.00 \u2192 \u20B9120.00")},
        {"payment corrected",
         [&] {
             PaymentModel p = payment(35);
             p.id = 2;
             p.paymentMethod = QStringLiteral("UPI");
             p.referenceNumber = QStringLiteral("UTR-9");
             db().updatePaymentTransaction(p, 0);
         },
         "Payment corrected", "Payments", "Customer", [&] { return meena; },
         QStringLiteral(
             "Sale INV-1, payment 2: amount \u20B920.00 \u2192 \u20B935.00, method Cash \u2192 UPI, "
             "reference none \u2192 \u201CUTR-9\u201D; bill paid \u20B960.00 \u2192 \u20B975.00, "
             "balance \u20B9120.00 \u2192 \u20B9105.00")},
        {"bulk amount",
         [&] {
             VendorModel v = *db().getVendorById(vendor);
             v.bulkAmount = 5000;
             db().updateVendor(v);
         },
         "Bulk amount changed", "Sellers", "Vendor", [&] { return vendor; },
         QStringLiteral("Ravi Farms: bulk amount \u20B90.00 \u2192 \u20B95000.00")},
        {"bulk amount with links",
         [&] {
             VendorModel v = *db().getVendorById(vendor);
             v.bulkAmount = 250.5;
             db().updateVendorWithProducts(v, {rice});
         },
         "Bulk amount changed", "Sellers", "Vendor", [&] { return vendor; },
         QStringLiteral("Ravi Farms: bulk amount \u20B95000.00 \u2192 \u20B9250.50")},
        {"product on bills", [&] { db().removeProduct(rice); }, "Product deactivated", "Products", "Product",
         [&] { return rice; }, QStringLiteral("Rice (SKU SKU-Rice): active \u2192 inactive")},
        {"product on no bill", [&] { db().removeProduct(unsold); }, "Product deleted", "Products", "Product",
         [&] { return unsold; },
         QStringLiteral("Salt \"Tata\" 100% (SKU SKU-Salt \"Tata\" 100%): deleted; no bill refers to it")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must add exactly one row, and the newest row by id is then read in full.
        const std::int64_t before = auditRows();
        c.change();
        ASSERT_EQ(auditRows(), before + 1);
        const Row row =
            db().rawQuery(QStringLiteral("SELECT * FROM audit_logs ORDER BY id DESC LIMIT 1")).front();
        EXPECT_EQ(row.value(u"user_id"), Value(asha));
        EXPECT_EQ(row.value(u"action"), Value(QString::fromLatin1(c.action)));
        EXPECT_EQ(row.value(u"module"), Value(QString::fromLatin1(c.module)));
        EXPECT_EQ(row.value(u"reference_type"), Value(QString::fromLatin1(c.referenceType)));
        EXPECT_EQ(row.value(u"reference_id"), Value(c.referenceId()));
        EXPECT_EQ(row.value(u"description"), Value(c.description));
    }

    // What is not a change writes nothing: the same bulk amount, a product already inactive.
    const std::int64_t before = auditRows();
    // Saving the same bulk amount again and deactivating an already inactive product are not
    // changes and must add no row.
    db().updateVendor(*db().getVendorById(vendor));
    db().deactivateProduct(rice);
    EXPECT_EQ(auditRows(), before);

    // A party's log, newest first, with who made each change.
    const auto log = db().getAuditLog(QStringLiteral("Customer"), meena, 10);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].action, QStringLiteral("Payment corrected"));
    EXPECT_EQ(log[2].action, QStringLiteral("Line corrected"));
    EXPECT_EQ(log[0].userName, QStringLiteral("Asha K"));
    EXPECT_EQ(db().getAuditLog(QStringLiteral("Vendor"), vendor, 1).size(), 1u);
}

TEST_F(AuditLogTest, AChangeAndItsRowAreOneTransaction)
{
    // Refused by the ledger after its first steps ran: no row.
    const auto before = snapshot();
    // 100 packs × 100 far exceeds the 96 units left, and cutting the purchase line to 1 × 1 would
    // leave less than the 4 already sold.
    EXPECT_THROW(db().updateSaleItemTransaction(saleItem, 100, 100, 25), std::exception); // short of stock
    EXPECT_THROW(db().updatePurchaseItemTransaction(purchaseItem, 1, 1, 10), std::exception); // 4 sold
    EXPECT_EQ(snapshot(), before);

    // A row that cannot be written takes the change with it; so does a store that will not write.
    enum class Fault
    {
        LogRefused,
        Locked,
        ReadOnly
    };
    for (const Fault fault : {Fault::LogRefused, Fault::Locked, Fault::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(fault));
        std::optional<StoreLock> lock;
        // A temporary trigger aborts any insert into the log, so the change itself succeeds but
        // its row cannot be written.
        if (fault == Fault::LogRefused)
            db().rawQuery(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON audit_logs "
                                         "BEGIN SELECT RAISE(ABORT, 'no log'); END"));
        else if (fault == Fault::Locked)
            lock.emplace();
        else
            makeStoreReadOnly();
        // All five kinds of change must throw under each fault and leave every table as it was.
        EXPECT_THROW(db().addPaymentTransaction(payment(10), 0), std::exception);
        EXPECT_THROW(db().updateSaleItemTransaction(saleItem, 1, 5, 25), std::exception);
        EXPECT_THROW(db().updatePurchaseItemTransaction(purchaseItem, 1, 110, 10), std::exception);
        VendorModel v = *db().getVendorById(vendor);
        v.bulkAmount = 99;
        EXPECT_THROW(db().updateVendor(v), std::exception);
        EXPECT_THROW(db().removeProduct(rice), std::exception);
        lock.reset();
        // The trigger is dropped so the later rounds test only their own fault.
        if (fault == Fault::LogRefused)
            db().rawQuery(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_EQ(snapshot(), before);
    }
}
