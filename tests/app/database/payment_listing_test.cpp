/*
 * Checks that the payment ledger's count, paged windows, text search and day and month money flows
 * agree with plain queries over the payments table. The check runs after every kind of direct
 * write, and again after the store is reopened with its helper tables or triggers damaged. The
 * fixture stores 70 payments against a real sale, a real purchase, expense references and a sale
 * id with no bill. plainIds derives the expected ids with LIKE over every row, bypassing any
 * index, and expectLikeThePlainQueries compares every flow total, count and window with those
 * results across a grid of method and search filters.
 */
#include "database/payment_listing_index.h"
#include "database/sql_text.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"

#include <QStringList>

#include <vector>

namespace {

using Filter = DatabaseHelper::PaymentLedgerFilter;

// Payments written straight into the store, against a sale, a purchase, a vanished bill and no bill,
// with reference numbers that tell case folding, LIKE's wildcards and short texts apart.
class PaymentListingTest : public LedgerTest
{
protected:
    // Makes one purchase and one sale so payments can name real bills and parties, then inserts 70
    // payments straight into the table inside one transaction.
    void SetUp() override
    {
        LedgerTest::SetUp();
        const auto rice = addProduct(QStringLiteral("Basmati Rice"));
        const auto bought = purchaseLine(rice, 100, 10);
        db().savePurchaseTransaction(purchase(addVendor(QStringLiteral("Ravi Farms")),
                                              QStringLiteral("PUR-0001"), QStringLiteral("2026-01-01"),
                                              {bought}),
                                     {bought});
        // Taken as the largest purchase id, which is the purchase just saved.
        purchaseId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchases")));
        const auto sold = saleLine(rice, 1, 20);
        db().saveSaleTransaction(sale(addCustomer(QStringLiteral("Meena Stores")), QStringLiteral("INV-0042"),
                                      QStringLiteral("2026-01-02"), {sold}),
                                 {sold});
        saleId = static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));

        const QStringList methods = {QStringLiteral("Cash"), QStringLiteral("UPI"),
                                     QStringLiteral("UPI / Online"), QStringLiteral("Cheque"),
                                     QStringLiteral("Bank Transfer")};
        const QStringList references = {
            QString(),
            QStringLiteral("TXN-Éclair-7"),
            QStringLiteral("txn-éclair-8"),
            QStringLiteral("CHQ_100%"),
            QStringLiteral("\"quoted\" ref"),
            QStringLiteral("\U0001F600ab"),
            QStringLiteral("neft 5521"),
        };
        db().transaction([&](Executor &ex) {
            for (int i = 0; i < 70; ++i) {
                // i % 4 picks the bill: 0 the sale, 1 the purchase, 2 an 'Expense' with id i, and
                // 3 sale id 999, which has no row in sales until the first test makes one. For i =
                // 10 this gives Expense 10, method Cash (10 % 5 = 0), reference "CHQ_100%" (10 % 7
                // = 3), date 2026-01-02 (1 + 10 % 9 = 2) and amount 10.
                const auto [type, id] = i % 4 == 0   ? std::pair{QStringLiteral("Sale"), saleId}
                                        : i % 4 == 1 ? std::pair{QStringLiteral("Purchase"), purchaseId}
                                        : i % 4 == 2 ? std::pair{QStringLiteral("Expense"), std::int64_t{i}}
                                                     : std::pair{QStringLiteral("Sale"), std::int64_t{999}};
                // The first reference is a null string and goes in as SQL NULL through Value(), so
                // every seventh payment has no reference number.
                const QString ref = references[i % references.size()];
                ex.execute(
                    QStringLiteral("INSERT INTO payments (reference_type, reference_id, payment_type, "
                                   "amount, payment_method, payment_date, reference_number, created_by, "
                                   "created_at) VALUES (?, ?, 'Received', ?, ?, ?, ?, 1, ?)"),
                    {type, id, double(i), methods[i % methods.size()],
                     QStringLiteral("2026-01-%1").arg(1 + i % 9, 2, 10, QLatin1Char('0')),
                     ref.isNull() ? Value() : Value(ref), QStringLiteral("2026-01-01")});
            }
        });
    }

    // The ledger's search as plain LIKE tests on every payment, in list order.
    std::vector<std::int64_t> plainIds(const Filter &f)
    {
        // Methods turn into an IN list with one placeholder each, bound in filter order ahead of
        // the search pattern.
        sql_text::Where w;
        if (!f.methods.isEmpty()) {
            w.add(QStringLiteral("p.payment_method IN (%1)").arg(sql_text::placeholders(f.methods.size())));
            for (const QString &m : f.methods)
                w.params.emplace_back(m);
        }
        if (!f.search.isEmpty()) {
            const QString like = sql_text::containsPattern(f.search);
            // One pattern is used many times, so "?1" is renumbered to the slot after the method
            // values: with two methods bound, every "?1" becomes "?3" and the pattern is the third
            // parameter. A payment matches on its reference number or method, on its sale's
            // invoice or buyer name, on its purchase's invoice or seller name, or, for any other
            // kind, on the word 'Direct' or text such as "Expense-10".
            w.add(QStringLiteral(
                      "(p.reference_number LIKE ?1 ESCAPE '\\' OR p.payment_method LIKE ?1 ESCAPE '\\' "
                      "OR (p.reference_type = 'Sale' AND p.reference_id IN (SELECT s.id FROM sales s JOIN "
                      "customers c ON c.id = s.customer_id WHERE s.invoice_number LIKE ?1 ESCAPE '\\' "
                      "OR c.name LIKE ?1 ESCAPE '\\')) "
                      "OR (p.reference_type = 'Purchase' AND p.reference_id IN (SELECT b.id FROM purchases b "
                      "JOIN vendors v ON v.id = b.vendor_id WHERE b.invoice_number LIKE ?1 ESCAPE '\\' "
                      "OR v.name LIKE ?1 ESCAPE '\\')) "
                      "OR (p.reference_type NOT IN ('Sale', 'Purchase') AND ('Direct' LIKE ?1 ESCAPE '\\' "
                      "OR p.reference_type || '-' || p.reference_id LIKE ?1 ESCAPE '\\')))")
                      .replace(QStringLiteral("?1"), QStringLiteral("?%1").arg(w.params.size() + 1)),
                  {like});
        }
        std::vector<std::int64_t> ids;
        // NOT INDEXED stops SQLite from using any index on payments, and the id breaks ties
        // between payments of one date so the order is total.
        for (const Row &r :
             db().rawQuery(QStringLiteral("SELECT p.id FROM payments p NOT INDEXED") + w.text() +
                               QStringLiteral(" ORDER BY p.payment_date DESC, p.id DESC"),
                           w.params))
            ids.push_back(asInt(r.cells().front().second));
        return ids;
    }

    // Count and windows, walked in date order and gathered from the matches, from either end; the money
    // in and out of every day and month with payments.
    void expectLikeThePlainQueries()
    {
        // Money counts as in when the type is 'receipt' in any ASCII case or the payment is
        // against a sale. COALESCE turns NULL columns into a plain false, so such a row falls into
        // the out sum instead of dropping out of both.
        const QString in = QStringLiteral(
            "(COALESCE(LOWER(payment_type), '') = 'receipt' OR COALESCE(reference_type, '') = 'Sale')");
        // Each distinct day with payments, taken as the first ten characters of the date; its
        // month is the first seven.
        for (const Row &r : db().rawQuery(
                 QStringLiteral("SELECT DISTINCT substr(payment_date, 1, 10) AS d FROM payments"))) {
            const QString day = asString(r.value(u"d"));
            SCOPED_TRACE(day.toStdString());
            const DatabaseHelper::PaymentFlows flows = db().getPaymentFlows(day, day.left(7));
            // The prefix length is bound as the substr width, so "2026-01" compares
            // substr(payment_date, 1, 7); the out sum negates the whole in test.
            const auto sum = [&](const QString &prefix, bool inflow) {
                return scalar(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM payments WHERE "
                                             "substr(payment_date, 1, ?) = ? AND %1%2")
                                  .arg(inflow ? QString() : QStringLiteral("NOT "), in),
                              {std::int64_t{prefix.size()}, prefix});
            };
            // A small tolerance, since the helper's totals may add the same amounts in another
            // order.
            EXPECT_NEAR(flows.dayIn, sum(day, true), 1e-6);
            EXPECT_NEAR(flows.dayOut, sum(day, false), 1e-6);
            EXPECT_NEAR(flows.monthIn, sum(day.left(7), true), 1e-6);
            EXPECT_NEAR(flows.monthOut, sum(day.left(7), false), 1e-6);
        }
        // No method filter, the two UPI spellings together, and a single method.
        const std::vector<QStringList> channels = {
            {}, {QStringLiteral("UPI / Online"), QStringLiteral("UPI")}, {QStringLiteral("Cheque")}};
        // Searches cover party names before and after the parties change, invoice prefixes,
        // ASCII-only case folding, and LIKE wildcards and the escape character taken as plain
        // text. They also cover a quote, a character outside the Basic Multilingual Plane, method
        // names and the 'Direct' label. "expense-1" matches Expense-10 as well as other ids
        // beginning with 1.
        const QStringList searches = {
            QString(),
            QStringLiteral("meena"),
            QStringLiteral("ganesh"),
            QStringLiteral("ravi"),
            QStringLiteral("inv-0"),
            QStringLiteral("pur"),
            QStringLiteral("éclair"), // LIKE folds ASCII letters only: "Éclair" is not found
            QStringLiteral("txn-é"),
            QStringLiteral("clair-"),
            QStringLiteral("_100%"),
            QStringLiteral("_1"),
            QStringLiteral("%"),
            QStringLiteral("\"quoted\""),
            QStringLiteral("\U0001F600a"), // three UTF-16 units, two characters
            QStringLiteral("\U0001F600ab"),
            QStringLiteral("ca"),
            QStringLiteral("upi"),
            QStringLiteral("direct"),
            QStringLiteral("expense-1"),
            QStringLiteral("nothing like it"),
        };
        for (const QStringList &methods : channels) {
            for (const QString &search : searches) {
                const Filter f{methods, search};
                SCOPED_TRACE((methods.join(QLatin1Char('|')) + QStringLiteral(" / ") + search).toStdString());
                const std::vector<std::int64_t> expected = plainIds(f);
                const std::int64_t count = db().countPaymentLedger(f);
                ASSERT_EQ(count, static_cast<std::int64_t>(expected.size()));
                // Each filter is read twice, once with -1 and once with the count just taken, and
                // both calls must return the same rows.
                for (const std::int64_t matches : {std::int64_t{-1}, count}) {
                    std::vector<std::int64_t> newest;
                    // A limit of 1000 is above the number of payments, so this window is the whole
                    // list, newest first.
                    for (const PaymentLedgerRow &r : db().getPaymentLedgerWindow(f, 0, 1000, false, matches))
                        newest.push_back(r.id);
                    EXPECT_EQ(newest, expected);
                    // The oldest three, read from the other end.
                    std::vector<std::int64_t> oldest;
                    for (const PaymentLedgerRow &r : db().getPaymentLedgerWindow(f, 0, 3, true, matches))
                        oldest.push_back(r.id);
                    // With fewer than three matches, the oldest-end window holds them all.
                    const auto tail = expected.size() < 3 ? expected.begin() : expected.end() - 3;
                    EXPECT_EQ(oldest, std::vector<std::int64_t>(tail, expected.end()));
                }
            }
        }
    }

    // Ids of the fixture's purchase and sale, used for payment references and the later edits.
    std::int64_t saleId = 0, purchaseId = 0;
};

} // namespace

// Each write bypasses the ledger and is followed by a full comparison, so a helper table that
// misses any kind of change shows up here.
TEST_F(PaymentListingTest, CountsAndSearchesFollowEveryWriteToThePayments)
{
    expectLikeThePlainQueries();

    // Every third payment changes method, which moves counts between methods.
    db().rawQuery(QStringLiteral("UPDATE payments SET payment_method = 'UPI' WHERE id % 3 = 0"));
    db().rawQuery(
        QStringLiteral("UPDATE payments SET reference_number = 'NEW-Éclair' WHERE reference_number IS NULL"));
    // Shifting every fifth id by 1000 changes which payment comes first among those of one date,
    // since the id breaks the tie.
    db().rawQuery(QStringLiteral("UPDATE payments SET id = id + 1000 WHERE id % 5 = 0"));
    // Corrections of amount, date, kind and bill move the money between days and directions.
    db().rawQuery(
        QStringLiteral("UPDATE payments SET amount = amount * 2, payment_date = '2025-12-30T08:00:00.000' "
                       "WHERE id % 4 = 1"));
    // 'Receipt' makes these inflows under the lower-cased test, and 'Expense' takes them off any
    // bill.
    db().rawQuery(QStringLiteral("UPDATE payments SET payment_type = 'Receipt', reference_type = 'Expense' "
                                 "WHERE id % 4 = 2"));
    expectLikeThePlainQueries();

    // Deleting every even id leaves the helper counts and index to drop those rows.
    db().rawQuery(QStringLiteral("DELETE FROM payments WHERE id % 2 = 0"));
    expectLikeThePlainQueries();

    // A bill's payments follow its party: a sale given to another buyer, a missing bill made, a bill
    // deleted under its payments.
    const auto ganesh = addCustomer(QStringLiteral("Ganesh Traders"));
    // The sale's payments now have another buyer: searching the new name must find them and the
    // old name must not.
    db().rawQuery(QStringLiteral("UPDATE sales SET customer_id = ? WHERE id = ?"), {ganesh, saleId});
    expectLikeThePlainQueries();
    // Creates sale 999 for the first customer, so the 'Sale' payments that pointed at no bill now
    // match on "INV-0999" and on that customer's name.
    db().rawQuery(
        QStringLiteral("INSERT INTO sales (id, invoice_number, customer_id, sale_date, subtotal, discount, "
                       "tax, total_amount, paid_amount, balance_amount, payment_status, payment_method, "
                       "created_by, created_at, updated_at) SELECT 999, 'INV-0999', id, '2026-01-03', 0, "
                       "0, 0, 0, 0, 0, 'Pending', 'Cash', 1, '2026-01-03', '2026-01-03' FROM customers "
                       "WHERE name = 'Meena Stores'"));
    expectLikeThePlainQueries();
    // With foreign keys off, the purchase can be deleted while payments still reference it; those
    // payments then match on neither its invoice nor its seller.
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db().rawQuery(QStringLiteral("DELETE FROM purchases WHERE id = ?"), {purchaseId});
    db().rawQuery(QStringLiteral("PRAGMA foreign_keys = ON"));
    expectLikeThePlainQueries();

    // Payments written through the ledger itself.
    PaymentModel p;
    // A payment written through the helper rather than raw SQL, against the sale, with a reference
    // holding a non-ASCII letter and no payment date set.
    p.referenceType = QStringLiteral("Sale");
    p.referenceId = saleId;
    p.paymentType = QStringLiteral("Received");
    p.amount = 1;
    p.paymentMethod = QStringLiteral("Cheque");
    p.referenceNumber = QStringLiteral("chq-éclair");
    p.createdBy = 1;
    db().addPaymentTransaction(p, 20);
    expectLikeThePlainQueries();

    // Emptying the table must leave a zero count and no rows in payment_search_docsize, the FTS5
    // table holding one row per indexed document.
    db().rawQuery(QStringLiteral("DELETE FROM payments"));
    EXPECT_EQ(db().countPaymentLedger({}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payment_search_docsize")), 0);
    expectLikeThePlainQueries();
}

// Each case damages the store, optionally writes payments while the damage is in place, adds one
// payment and closes the helper. The checks that follow expect the next opening to have rebuilt
// what was missing or wrong. Damage is not undone between cases, so each case starts from what the
// previous opening rebuilt.
TEST_F(PaymentListingTest, AnOpeningRebuildsWhatIsMissingOrStale)
{
    // As a program that knew nothing of these tables may leave the store: triggers gone, counts wrong,
    // the index emptied, or the tables gone with their triggers.
    const QString dropTriggers =
        QStringLiteral("DROP TRIGGER payment_listing_insert; DROP TRIGGER payment_listing_delete; "
                       "DROP TRIGGER payment_listing_method; DROP TRIGGER payment_listing_texts");
    const struct
    {
        QString damage;
        bool writes; // payments written before the store is opened again
    } cases[] = {
        {QStringLiteral("DROP TRIGGER payment_listing_insert"), true},
        {QStringLiteral("DROP TRIGGER payment_listing_delete"), true},
        {QStringLiteral("DROP TRIGGER payment_listing_method"), true},
        {QStringLiteral("DROP TRIGGER payment_listing_texts"), true},
        {dropTriggers + QStringLiteral("; DROP TABLE payment_method_counts"), true},
        {dropTriggers + QStringLiteral("; DROP TABLE payment_search"), true},
        {QStringLiteral("UPDATE payment_method_counts SET payments = payments + 5"), true},
        {QStringLiteral("UPDATE payment_party_counts SET payments = payments + 5"), true},
        {QStringLiteral("DROP TRIGGER payment_parties_insert; DROP TRIGGER payment_parties_delete; "
                        "DROP TRIGGER payment_parties_update; DROP TRIGGER payment_parties_sale_buyer; "
                        "DROP TABLE payment_party_counts"),
         true},
        {QStringLiteral("DROP TRIGGER payment_flows_update"), true},
        {QStringLiteral("DROP TRIGGER payment_flows_insert; DROP TRIGGER payment_flows_delete; "
                        "DROP TRIGGER payment_flows_update; DROP TABLE payment_day_flows"),
         true},
        // An index that lost rows cannot take the removal of those rows: only the opening can follow.
        {QStringLiteral("INSERT INTO payment_search (payment_search) VALUES ('delete-all')"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage.toStdString());
        // The damage text holds several statements joined by "; ", run one at a time.
        for (const QString &statement : c.damage.split(QStringLiteral("; ")))
            db().rawQuery(statement);
        if (c.writes) {
            // The newest payment gets a new method and reference and the oldest is deleted:
            // changes that dropped triggers or wrong counts would not follow.
            db().rawQuery(QStringLiteral("UPDATE payments SET payment_method = 'Cheque', "
                                         "reference_number = 'TXN-' || id WHERE id IN "
                                         "(SELECT MAX(id) FROM payments)"));
            db().rawQuery(QStringLiteral("DELETE FROM payments WHERE id IN (SELECT MIN(id) FROM payments)"));
        }
        // One 'Credit Card' payment per case, a method no fixture payment uses, with a reference
        // built from the row count so each case's text differs.
        db().rawQuery(QStringLiteral("INSERT INTO payments (reference_type, reference_id, payment_type, "
                                     "amount, payment_method, payment_date, reference_number, created_by, "
                                     "created_at) SELECT 'Expense', 1, 'Paid', 1, 'Credit Card', "
                                     "'2026-01-05', 'late ' || COUNT(*), 1, '2026-01-05' FROM payments"));
        DatabaseHelper::instance().close();
        expectLikeThePlainQueries();
        // The 'Credit Card' count grows by one in every case and must match the table after each
        // reopening.
        EXPECT_EQ(
            db().countPaymentLedger({{QStringLiteral("Credit Card")}, {}}),
            scalar(QStringLiteral("SELECT COUNT(*) FROM payments WHERE payment_method = 'Credit Card'")));
    }
}
