#include "database/database_migrations.h"
#include "models/model_parsing.h"
#include "support/ledger_fixture.h"


namespace {

using Ids = std::vector<std::int64_t>;

class ProductListingsTest : public LedgerTest
{
protected:
    // One purchase bill of `vendor` on `date` (ISO text) with the given lines.
    std::int64_t bought(std::int64_t vendor, const QString &date, const std::vector<PurchaseItemModel> &lines)
    {
        db().savePurchaseTransaction(purchase(vendor, nextInvoice("PUR"), date, lines), lines);
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM purchases")));
    }

    std::int64_t sold(std::int64_t customer, const QString &date, const std::vector<SaleItemModel> &lines,
                      double paid = 0)
    {
        db().saveSaleTransaction(sale(customer, nextInvoice("INV"), date, lines, paid), lines);
        return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM sales")));
    }

    std::int64_t vendorWith(const QString &name, const Ids &products, const QString &phone = {})
    {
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
    QString nextInvoice(const char *prefix) { return QStringLiteral("%1-%2").arg(prefix).arg(++m_invoice); }
    int m_invoice = 0;
};

// Stores of versions 1 and 2 run without foreign-key enforcement; removal must not lean on it.
class ProductRemovalTest : public ProductListingsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ProductRemovalTest, OnlyAProductNoBillNeedsIsDeletedAnyOtherIsKeptInactive)
{
    const std::int64_t rice = addProduct(QStringLiteral("Rice"));
    const std::int64_t dal = addProduct(QStringLiteral("Dal"));
    const std::int64_t salt = addProduct(QStringLiteral("Salt"));
    const std::int64_t vendor = vendorWith(QStringLiteral("Kisan Traders"), {rice, dal});
    const std::int64_t buyer = addCustomer();
    db().rawQuery(GetParam() ? QStringLiteral("PRAGMA foreign_keys = ON")
                             : QStringLiteral("PRAGMA foreign_keys = OFF"));

    // Dal is bought but never sold: its purchase line, batch and movement make up a bill.
    const std::int64_t bill = bought(vendor, QStringLiteral("2026-01-05T10:00:00"),
                                     {purchaseLine(dal, 10, 40), purchaseLine(salt, 5, 8)});
    sold(buyer, QStringLiteral("2026-01-06T10:00:00"), {saleLine(salt, 2, 12)});
    const std::vector<Rows> before = snapshot();

    EXPECT_EQ(db().removeProduct(dal), DatabaseHelper::ProductRemoval::Deactivated);
    EXPECT_EQ(db().removeProduct(salt), DatabaseHelper::ProductRemoval::Deactivated);
    const std::vector<Rows> after = snapshot();
    for (std::size_t table = 0; table < before.size(); ++table) {
        const QString name = DatabaseMigrations::tableNames()[static_cast<qsizetype>(table)];
        if (name != QLatin1String("products")) {
            EXPECT_EQ(after[table], before[table]) << name.toStdString();
        }
    }
    EXPECT_FALSE(db().getProductById(dal)->isActive);
    EXPECT_FALSE(db().getProductById(salt)->isActive);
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
    const std::int64_t percent = addProduct(QStringLiteral("Dal 50%_\\ \"Gold\""));
    const std::int64_t hindi = addProduct(QStringLiteral("\u091A\u093E\u0935\u0932"));
    const std::int64_t accented = addProduct(QStringLiteral("\u00C9lan"));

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
        EXPECT_EQ(found ? found->id : std::nullopt, c.found) << c.name.toStdString();
    }
}

} // namespace
