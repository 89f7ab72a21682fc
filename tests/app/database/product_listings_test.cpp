/*
 * Checks the product and party listings against records and plain queries. Removing a product
 * either deletes it or keeps it inactive, depending on whether any bill uses it. Also covered are
 * the active-name lookup, the compact list rows, per-party bill summaries, and the per-product
 * seller and buyer lists and histories with their search and date filters. The fixture saves
 * purchase and sale bills under invoice numbers from one counter and returns each new bill's id as
 * the table's largest id; ProductRemovalTest runs with foreign-key enforcement on and off.
 */
#include "database/database_migrations.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"
#include "support/record_printers.h"

#include <map>
#include <random>

namespace {

using Ids = std::vector<std::int64_t>;

class ProductListingsTest : public LedgerTest
{
protected:
    // One purchase bill of `vendor` on `date` (ISO text) with the given lines.
    std::int64_t bought(std::int64_t vendor, const QString &date, const std::vector<PurchaseItemModel> &lines)
    {
        // The new bill is read back as the largest purchase id.
        db().savePurchaseTransaction(purchase(vendor, nextInvoice("PUR"), date, lines), lines);
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchases")));
    }

    std::int64_t sold(std::int64_t customer, const QString &date, const std::vector<SaleItemModel> &lines,
                      double paid = 0)
    {
        // The new bill is read back as the largest sale id.
        db().saveSaleTransaction(sale(customer, nextInvoice("INV"), date, lines, paid), lines);
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    }

    std::int64_t vendorWith(const QString &name, const Ids &products, const QString &phone = {})
    {
        // Creates a vendor already linked to the given products.
        return *db().createVendorWithProducts(VendorModel{.name = name, .phone = phone}, products).id;
    }

    std::int64_t customer(const QString &name, const QString &phone = {})
    {
        return *db().createCustomer(CustomerModel{.name = name, .phone = phone}).id;
    }

    static Ids partyIds(const std::vector<ProductPartyRow> &rows)
    {
        Ids ids;
        for (const ProductPartyRow &row : rows)
            ids.push_back(row.partyId);
        return ids;
    }

private:
    // One counter serves both prefixes, so numbers never repeat within a test: PUR-1, INV-2, PUR-3
    // and so on.
    QString nextInvoice(const char *prefix) { return QStringLiteral("%1-%2").arg(prefix).arg(++m_invoice); }
    int m_invoice = 0;
};

// Stores of versions 1 and 2 run without foreign-key enforcement; removal must not lean on it.
class ProductRemovalTest : public ProductListingsTest, public ::testing::WithParamInterface<bool>
{
};

// Products on a purchase or sale line are kept but made inactive; only a product merely linked to
// a seller is deleted, and its link goes too. A second removal of the deleted product reports
// NotFound.
TEST_P(ProductRemovalTest, OnlyAProductNoBillNeedsIsDeletedAnyOtherIsKeptInactive)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t salt = addProduct(QStringLiteral("Salt"));
    const std::int64_t vendor = vendorWith(QStringLiteral("Kisan Traders"), {rice, dal});
    const std::int64_t buyer = addCustomer();
    // Set after the products and vendor exist, so only the bills and removals run under the chosen
    // setting.
    db().rawQuery(GetParam() ? QStringLiteral("PRAGMA foreign_keys = ON")
                             : QStringLiteral("PRAGMA foreign_keys = OFF"));

    // Dal is bought but never sold: its purchase line, batch and movement make up a bill.
    const std::int64_t bill = bought(vendor, QStringLiteral("2026-01-05T10:00:00"),
                                     {purchaseLine(dal, 10, 40), purchaseLine(salt, 5, 8)});
    sold(buyer, QStringLiteral("2026-01-06T10:00:00"), {saleLine(salt, 2, 12)});
    // A copy of every table, compared after the deactivations.
    const std::vector<Rows> before = snapshot();

    EXPECT_EQ(db().removeProduct(dal), DatabaseHelper::ProductRemoval::Deactivated);
    EXPECT_EQ(db().removeProduct(salt), DatabaseHelper::ProductRemoval::Deactivated);
    const std::vector<Rows> after = snapshot();
    // Snapshot entries follow the order of tableNames(); only products and audit_logs may change.
    for (std::size_t table = 0; table < before.size(); ++table) {
        const QString name = DatabaseMigrations::tableNames()[static_cast<qsizetype>(table)];
        if (name != QLatin1String("products") && name != QLatin1String("audit_logs")) {
            EXPECT_EQ(after[table], before[table]) << name.toStdString();
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM audit_logs WHERE action = 'Product deactivated'")),
              2.0);
    EXPECT_FALSE(db().getProductById(dal)->isActive);
    EXPECT_FALSE(db().getProductById(salt)->isActive);
    // The purchase lines stay, so the bill's total still equals the sum of its line costs.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT total_amount FROM purchases WHERE id = ?"), {bill}),
        scalar(QStringLiteral("SELECT SUM(total_cost) FROM purchase_items WHERE purchase_id = ?"), {bill}));

    // Rice is on no bill: it goes, and its place in the seller's list with it.
    EXPECT_EQ(db().removeProduct(rice), DatabaseHelper::ProductRemoval::Deleted);
    EXPECT_FALSE(db().getProductById(rice));
    EXPECT_EQ(db().getVendorProductIds(vendor), Ids{dal});
    EXPECT_EQ(db().removeProduct(rice), DatabaseHelper::ProductRemoval::NotFound);
}

INSTANTIATE_TEST_SUITE_P(ForeignKeys, ProductRemovalTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "enforced" : "off"; });

TEST_F(ProductListingsTest, ActiveNameLookupIgnoresBlanksAndAsciiCaseOnly)
{
    const std::int64_t rice = addProduct(QStringLiteral("Basmati Rice"));
    const std::int64_t old = addProduct(QStringLiteral("Old Dal"));
    db().deactivateProduct(old);
    // Holds LIKE's wildcards, a backslash and quotes, so a match shows the lookup compares whole
    // text.
    const std::int64_t percent = addProduct(QStringLiteral("Dal 50%_\\ \"Gold\""));
    const std::int64_t hindi = addProduct(QStringLiteral("\u091A\u093E\u0935\u0932"));
    const std::int64_t accented = addProduct(QStringLiteral("\u00C9lan"));

    // Each case gives the text, an id to leave out and the product expected. The lookup trims
    // surrounding blanks, folds ASCII case only, compares the whole name rather than a pattern,
    // skips inactive products and leaves out the excepted id.
    const struct
    {
        QString name;
        std::optional<std::int64_t> except;
        std::optional<std::int64_t> found;
    } cases[] = {
        {QStringLiteral("Basmati Rice"), std::nullopt, rice},
        {QStringLiteral("  basmati RICE\t"), std::nullopt, rice},
        {QStringLiteral("Basmati Rice"), rice, std::nullopt}, // its own name, on edit
        {QStringLiteral("Basmati"), std::nullopt, std::nullopt},
        {QStringLiteral("Basmati%"), std::nullopt, std::nullopt}, // no pattern matching
        {QStringLiteral("Old Dal"), std::nullopt, std::nullopt},  // inactive
        {QStringLiteral("dal 50%_\\ \"gold\""), std::nullopt, percent},
        {QStringLiteral("Dal 50%__ \"Gold\""), std::nullopt, std::nullopt},
        {QStringLiteral("\u091A\u093E\u0935\u0932"), std::nullopt, hindi},
        {QStringLiteral("\u00C9LAN"), std::nullopt, accented},
        // SQLite folds ASCII letters only: a different non-ASCII letter case is another name.
        {QStringLiteral("\u00E9lan"), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<ProductModel> found = db().findActiveProductByName(c.name, c.except);
        // Compares ids, so finding another product fails as clearly as finding none.
        EXPECT_EQ(found ? found->id : std::nullopt, c.found) << c.name.toStdString();
    }
}

// Each list row must equal the matching fields of the full record fetched by its id.
TEST_F(ProductListingsTest, ListRowsHoldTheirRecordsListedFields)
{
    db().createProduct(ProductModel{.sku = QStringLiteral("SKU-1"),
                                    .name = QStringLiteral("\u091A\u093E\u0935\u0932 \"Gold\""),
                                    .unit = QStringLiteral("KG"),
                                    .defaultSellingPrice = 52.5,
                                    .minimumStockLevel = 0.1});
    db().deactivateProduct(addProduct(QStringLiteral("Old")));
    addProduct(QStringLiteral("Dal"));
    customer(QStringLiteral("Meena"), QStringLiteral("98450"));
    db().createCustomer(CustomerModel{.name = QStringLiteral("Sita"), .email = QString(), .isActive = false});
    db().createVendorWithProducts(VendorModel{.name = "Ravi", .email = QStringLiteral("ravi@farms.in")}, {});

    auto same = [](const PartyRow &row, const auto &record) {
        EXPECT_EQ(row, (PartyRow{*record.id, record.name, record.phone, record.email, record.isActive}));
    };
    const std::vector<ProductRow> products = db().getActiveProductRows();
    // The named product and Dal; the deactivated product is left out.
    ASSERT_EQ(products.size(), 2u);
    for (const ProductRow &row : products) {
        const ProductModel p = *db().getProductById(row.id);
        EXPECT_EQ(row, (ProductRow{*p.id, p.sku, p.name, p.unit, p.defaultSellingPrice, p.minimumStockLevel,
                                   p.isActive}));
    }
    const std::vector<PartyRow> buyers = db().getCustomerRows();
    ASSERT_EQ(buyers.size(), 3u); // with the walk-in customer
    for (const PartyRow &row : buyers)
        same(row, *db().getCustomerById(row.id));
    EXPECT_EQ(buyers[2].email, std::nullopt); // stored empty, read as none, as the record reads it
    // false lists inactive buyers only, and true lists active ones only.
    EXPECT_EQ(db().getCustomerRows(false), std::vector<PartyRow>{buyers[2]});
    EXPECT_EQ(db().getCustomerRows(true), (std::vector<PartyRow>{buyers[0], buyers[1]}));
    // Search reaches the phone: "984" finds 98450.
    EXPECT_EQ(db().searchCustomerRows(QStringLiteral("984")), std::vector<PartyRow>{buyers[1]});
    const std::vector<PartyRow> sellers = db().getVendorRows();
    ASSERT_EQ(sellers.size(), 1u);
    same(sellers[0], *db().getVendorById(sellers[0].id));
}

// Each party's sum of bill totals, paid and balance, ordered by name then id, with parties that
// have no bills shown as zeros.
TEST_F(ProductListingsTest, SummariesAddUpEveryPartysBillsByName)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t zed = vendorWith(QStringLiteral("Zed Farms"), {});
    const std::int64_t anil = vendorWith(QStringLiteral("Anil Traders"), {});
    const std::int64_t idle = vendorWith(QStringLiteral("Idle Supplies"), {});
    const std::int64_t meena = customer(QStringLiteral("Meena"));
    const std::int64_t arjun = customer(QStringLiteral("Arjun"));
    db().savePurchaseTransaction(purchase(zed, QStringLiteral("P1"), QStringLiteral("2026-01-01T09:00:00"),
                                          {purchaseLine(rice, 100, 0.1)}, 3),
                                 {purchaseLine(rice, 100, 0.1)});
    db().savePurchaseTransaction(purchase(zed, QStringLiteral("P2"), QStringLiteral("2026-01-02T09:00:00"),
                                          {purchaseLine(rice, 100, 0.2)}),
                                 {purchaseLine(rice, 100, 0.2)});
    db().savePurchaseTransaction(purchase(anil, QStringLiteral("P3"), QStringLiteral("2026-01-03T09:00:00"),
                                          {purchaseLine(rice, 10, 7)}, 70),
                                 {purchaseLine(rice, 10, 7)});
    sold(meena, QStringLiteral("2026-01-04T09:00:00"), {saleLine(rice, 3, 0.7)}, 1.5);
    sold(meena, QStringLiteral("2026-01-05T09:00:00"), {saleLine(rice, 4, 0.3)});
    sold(arjun, QStringLiteral("2026-01-05T10:00:00"), {saleLine(rice, 1, 10)}, 10);

    // What adding up each party's bills one by one gives, bit for bit.
    auto expected = [this](const char *parties, const char *bills, const char *column) {
        std::vector<PartySummary> rows;
        for (const Row &row : db().rawQuery(
                 QStringLiteral("SELECT t.id, SUM(b.total_amount), SUM(b.paid_amount), SUM(b.balance_amount) "
                                "FROM %1 t LEFT JOIN %2 b ON b.%3 = t.id GROUP BY t.id ORDER BY t.name, t.id")
                     .arg(QLatin1String(parties), QLatin1String(bills), QLatin1String(column)))) {
            const auto &cells = row.cells();
            rows.push_back({asInt(cells[0].second), asDouble(cells[1].second), asDouble(cells[2].second),
                            asDouble(cells[3].second)});
        }
        return rows;
    };
    const std::vector<PartySummary> sellers = db().getSellersSummary();
    // Compared exactly, so the helper's sums must come out to the same bits as this per-party
    // addition.
    EXPECT_EQ(sellers, expected("vendors", "purchases", "vendor_id"));
    ASSERT_EQ(sellers.size(), 3u);
    EXPECT_EQ(sellers[0].id, anil);
    EXPECT_EQ(sellers[1], (PartySummary{idle, 0, 0, 0}));
    EXPECT_EQ(sellers[2].id, zed);
    // 100 at 0.1 plus 100 at 0.2, added in that order.
    EXPECT_EQ(sellers[2].total, 0.1 * 100 + 0.2 * 100);

    const std::vector<PartySummary> buyers = db().getBuyersSummary();
    EXPECT_EQ(buyers, expected("customers", "sales", "customer_id"));
    ASSERT_EQ(buyers.size(), 3u); // with the walk-in customer, who has bought nothing
    // One bill of 1 at 10, paid in full.
    EXPECT_EQ(buyers[0], (PartySummary{arjun, 10, 10, 0}));
    EXPECT_EQ(buyers[1].id, meena);
    // Totals 3 × 0.7 = 2.1 and 4 × 0.3 = 1.2, less 1.5 paid, about 1.8, compared with a tolerance.
    EXPECT_DOUBLE_EQ(buyers[1].pending, 2.1 + 1.2 - 1.5);
    EXPECT_EQ(buyers[2], (PartySummary{1, 0, 0, 0}));
}

TEST_F(ProductListingsTest, SellersOfAProductCountOnlyItsLinesAndListLinkedSellersWithoutADate)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t linked =
        vendorWith(QStringLiteral("Linked Only"), {rice, dal}, QStringLiteral("90000"));
    const std::int64_t regular = vendorWith(QStringLiteral("RAVI Farms"), {rice}, QStringLiteral("98450"));
    const std::int64_t once = vendorWith(QStringLiteral("Dal 50%_\\ Traders"), {});
    vendorWith(QStringLiteral("Never"), {dal});

    bought(regular, QStringLiteral("2026-01-05T10:00:00"),
           {purchaseLine(rice, 10, 40), purchaseLine(dal, 1, 90)});
    bought(regular, QStringLiteral("2026-03-10T23:59:59.500"), {purchaseLine(rice, 30, 44)});
    bought(once, QStringLiteral("2026-02-01T08:00:00"), {purchaseLine(rice, 5, 41)});
    // Later purchases of another product only.
    bought(regular, QStringLiteral("2026-04-01T09:00:00"), {purchaseLine(dal, 2, 91)});
    bought(linked, QStringLiteral("2026-04-02T09:00:00"), {purchaseLine(dal, 2, 92)});

    // Linked to rice but never bought it: zero quantity and rate, no date and no lines.
    const ProductPartyRow linkedRow{
        linked, QStringLiteral("Linked Only"), QStringLiteral("90000"), 0, 0, std::nullopt, 0};
    // Two rice lines, 10 at 40 and 30 at 44, give quantity 40 and an average rate of (40 + 44) / 2
    // = 42, the mean of line rates, not the weighted 43. The dal lines and the later dal-only bill
    // leave this row alone.
    const ProductPartyRow regularRow{regular,
                                     QStringLiteral("RAVI Farms"),
                                     QStringLiteral("98450"),
                                     40,
                                     42,
                                     QStringLiteral("2026-03-10T23:59:59.500"),
                                     2};
    // Its date comes back in millisecond form, "…T08:00:00.000".
    const ProductPartyRow onceRow{once, QStringLiteral("Dal 50%_\\ Traders"),      QString(), 5,
                                  41,   QStringLiteral("2026-02-01T08:00:00.000"), 1};
    // "Never" is linked only to dal, so it is not listed for rice.
    EXPECT_EQ(db().getProductSuppliers(rice), (std::vector<ProductPartyRow>{linkedRow, regularRow, onceRow}));

    // From February: the January line drops out, the linked seller stays.
    ProductPartyRow march = regularRow;
    march.totalQuantity = 30;
    march.averageRate = 44;
    march.transactions = 1;
    EXPECT_EQ(db().getProductSuppliers(rice, {}, QStringLiteral("2026-02-01")),
              (std::vector<ProductPartyRow>{linkedRow, march, onceRow}));
    // Up to the tenth of March as the date picker writes it: the bill at 23:59:59.500 is in.
    EXPECT_EQ(db().getProductSuppliers(rice, {}, QStringLiteral("2026-03-10"),
                                       QStringLiteral("2026-03-10T23:59:59")),
              (std::vector<ProductPartyRow>{linkedRow, march}));
    // Up to 31 January only the first bill counts, and the linked seller stays without a date.
    EXPECT_EQ(partyIds(db().getProductSuppliers(rice, {}, {}, QStringLiteral("2026-01-31"))),
              (Ids{linked, regular}));

    const struct
    {
        QString search;
        Ids expected;
    } searches[] = {
        {QStringLiteral("ravi"), {regular}}, {QStringLiteral("984"), {regular}},
        {QStringLiteral("%"), {once}},       {QStringLiteral("_"), {once}},
        {QStringLiteral("\\"), {once}},      {QStringLiteral("50%_\\"), {once}},
        {QStringLiteral("l%y"), {}},         {QStringLiteral("nobody"), {}},
    };
    for (const auto &c : searches)
        EXPECT_EQ(partyIds(db().getProductSuppliers(rice, c.search)), c.expected) << c.search.toStdString();
}

TEST_F(ProductListingsTest, BuyersOfAProductMatchTheirLinesOneByOne)
{
    // Random sales of three products to six buyers over three months, against the plain join of the lines.
    const Ids products{addProduct(QStringLiteral("Rice")), addProduct(QStringLiteral("Dal")),
                       addProduct(QStringLiteral("Salt"))};
    const std::int64_t vendor = addVendor();
    for (const std::int64_t product : products)
        buy(vendor, product, 1e6, 10, QStringLiteral("2025-12-01"));
    Ids buyers;
    for (const char *name : {"Meena", "meena stores", "Arjun 50%", "Ravi_K", "Sita", "Idle"})
        buyers.push_back(customer(QString::fromUtf8(name), QStringLiteral("98%1").arg(buyers.size())));
    // A fixed seed of 7 makes the 120 bills the same on every run; each product was bought a
    // million units up front so no sale runs short.
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i) {
        // A random day within 90 days of 1 January and a random millisecond of that day, written
        // as ISO text with milliseconds.
        const QString date = QDate(2026, 1, 1)
                                 .addDays(static_cast<int>(random() % 90))
                                 .startOfDay()
                                 .addMSecs(static_cast<qint64>(random() % 86400000))
                                 .toString(Qt::ISODateWithMs);
        std::vector<SaleItemModel> lines;
        for (const std::int64_t product : products) {
            // Each product joins a bill with even chance, with quantity 1 to 20 and rate 10 plus a
            // multiple of 0.25, up to 11.5.
            if (random() % 2)
                lines.push_back(saleLine(product, 1 + random() % 20, 10 + random() % 7 * 0.25));
        }
        if (!lines.empty())
            sold(buyers[random() % 5], date, lines);
    }

    // "MEENA" matches two names only through case folding; "50%" and "i_k" hold wildcards that
    // must be taken literally.
    const struct
    {
        QString search, from, to;
    } filters[] = {
        {{}, {}, {}},
        {QStringLiteral("MEENA"), {}, {}},
        {{}, QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28T23:59:59")},
        {QStringLiteral("98"), QStringLiteral("2026-01-15T12:00:00.000"), {}},
        {QStringLiteral("50%"), {}, QStringLiteral("2026-03-01")},
        {QStringLiteral("i_k"), {}, {}},
    };
    for (const std::int64_t product : products) {
        for (const auto &f : filters) {
            // The lines of the product one by one, filtered in code: LIKE's own rules do not enter.
            std::map<std::int64_t, ProductPartyRow> expected;
            for (const Row &line : db().rawQuery(
                     QStringLiteral("SELECT c.id, c.name, c.phone, si.quantity, si.selling_rate, s.sale_date "
                                    "FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                                    "JOIN customers c ON c.id = s.customer_id WHERE si.product_id = ? "
                                    "ORDER BY si.id"),
                     {product})) {
                const auto &cells = line.cells();
                const QString name = asString(cells[1].second), phone = asString(cells[2].second);
                const QString date = asString(cells[5].second);
                if (!f.search.isEmpty() && !name.contains(f.search, Qt::CaseInsensitive) &&
                    !phone.contains(f.search))
                    continue;
                // The start is a plain text compare; the end is compared on its own length, so
                // "2026-03-01" keeps every time on that day, since
                // "2026-03-01T15:00:00.000".left(10) is not greater.
                if ((!f.from.isEmpty() && date < f.from) ||
                    (!f.to.isEmpty() && date.left(f.to.size()) > f.to))
                    continue;
                ProductPartyRow &row = expected[asInt(cells[0].second)];
                row.partyId = asInt(cells[0].second);
                row.name = name;
                row.phone = phone;
                row.totalQuantity += asDouble(cells[3].second);
                // Rates are summed here and divided by the line count below, giving the plain mean
                // of line rates.
                row.averageRate += asDouble(cells[4].second);
                // ISO text with milliseconds sorts by time, so the largest string is the newest.
                row.lastDate = std::max(row.lastDate.value_or(QString()), date);
                ++row.transactions;
            }
            const std::vector<ProductPartyRow> rows = db().getProductBuyers(product, f.search, f.from, f.to);
            ASSERT_EQ(rows.size(), expected.size()) << f.search.toStdString() << f.from.toStdString();
            auto it = expected.begin();
            for (const ProductPartyRow &row : rows) {
                ProductPartyRow want = (it++)->second;
                want.averageRate /= static_cast<double>(want.transactions);
                EXPECT_EQ(row.partyId, want.partyId);
                EXPECT_EQ(row.lastDate, want.lastDate);
                EXPECT_EQ(row.transactions, want.transactions);
                EXPECT_DOUBLE_EQ(row.totalQuantity, want.totalQuantity);
                EXPECT_DOUBLE_EQ(row.averageRate, want.averageRate);
            }
        }
    }
}

TEST_F(ProductListingsTest, HistoryListsOnePartysLinesOfTheProductNewestFirst)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t vendor = addVendor();
    const std::int64_t other = addVendor(QStringLiteral("Other"));
    // 50 kg bought as 2 units of 25 kg at 40 a kilo.
    PurchaseItemModel packed = purchaseLine(rice, 50, 40);
    packed.unitQty = 2;
    packed.kgPerUnit = 25;
    bought(vendor, QStringLiteral("2026-01-05T10:00:00"), {packed, purchaseLine(dal, 3, 90)});
    bought(vendor, QStringLiteral("2026-02-05T10:00:00"), {purchaseLine(rice, 10, 42)});
    bought(other, QStringLiteral("2026-03-05T10:00:00"), {purchaseLine(rice, 1, 1)});
    const std::int64_t buyer = addCustomer();
    sold(buyer, QStringLiteral("2026-02-06T10:00:00"), {saleLine(rice, 4, 50), saleLine(dal, 1, 99)}, 100);

    const std::vector<ProductHistoryRow> supplied = db().getSupplierProductHistory(rice, vendor);
    ASSERT_EQ(supplied.size(), 2u);
    EXPECT_EQ(supplied[0].date, QStringLiteral("2026-02-05T10:00:00.000"));
    // The January bill: 2000 for the packed rice plus 3 × 90 for dal makes 2270, nothing paid;
    // then the line's 50 kg in 2 × 25, rate 40 and line total 2000.
    EXPECT_EQ(supplied[1],
              (ProductHistoryRow{QStringLiteral("2026-01-05T10:00:00.000"), 2270, 0, 2270,
                                 QStringLiteral("Unpaid"), 50, QStringLiteral("kg"), 2, 25, 40, 2000}));
    // From February only the later bill remains; up to 5 January, compared on its length, only the
    // January one. The other vendor's bill never shows.
    EXPECT_EQ(db().getSupplierProductHistory(rice, vendor, QStringLiteral("2026-02-01")).size(), 1u);
    EXPECT_EQ(db().getSupplierProductHistory(rice, vendor, {}, QStringLiteral("2026-01-05")).size(), 1u);

    // Rice 4 × 50 = 200 and dal 99 make 299; 100 paid leaves 199 and Partial. The sale line
    // carries no unit count or pack size.
    EXPECT_EQ(db().getBuyerProductHistory(rice, buyer),
              (std::vector<ProductHistoryRow>{{QStringLiteral("2026-02-06T10:00:00.000"), 299, 100, 199,
                                               QStringLiteral("Partial"), 4, QStringLiteral("kg"), 0, 0, 50,
                                               200}}));
    EXPECT_TRUE(db().getBuyerProductHistory(rice, buyer, QStringLiteral("2026-02-07")).empty());
    EXPECT_TRUE(db().getBuyerProductHistory(rice, 999).empty());
}

} // namespace
