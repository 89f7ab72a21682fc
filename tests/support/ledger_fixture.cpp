/*
 * Builds master data and bills for ledger tests through the shared DatabaseHelper. purchase and
 * sale build in-memory bills whose totals sum their lines and whose balance and status follow the
 * amount paid. buy saves one such purchase, and scalar and snapshot read results back with raw
 * queries.
 */
#include "support/ledger_fixture.h"

#include "database/database_migrations.h"
#include "models/model_parsing.h"

#include <atomic>

namespace {
// Process-wide counter behind buy's invoice numbers (PUR-T1, PUR-T2, ...). It is never reset, so
// numbers stay distinct across every test in the process.
std::atomic<int> g_invoice{0};
}

std::int64_t LedgerTest::addProduct(const QString &name, const QString &unit)
{
    ProductModel p;
    // The SKU is derived from the name, so two products added with one name share a SKU.
    p.sku = QStringLiteral("SKU-") + name;
    p.name = name;
    p.unit = unit;
    p.defaultSellingPrice = 10;
    p.minimumStockLevel = 1;
    return *db().createProduct(p).id;
}

std::int64_t LedgerTest::addVendor(const QString &name)
{
    VendorModel v;
    v.name = name;
    return *db().createVendorWithProducts(v, {}).id;
}

std::int64_t LedgerTest::addCustomer(const QString &name)
{
    CustomerModel c;
    c.name = name;
    return *db().createCustomer(c).id;
}

PurchaseModel LedgerTest::purchase(std::int64_t vendorId, const QString &invoice, const QString &date,
                                   const std::vector<PurchaseItemModel> &lines, double paid)
{
    PurchaseModel p;
    p.invoiceNumber = invoice;
    p.vendorId = vendorId;
    p.purchaseDate = day(date);
    // Subtotal and total are the plain sum of the line costs, with no discount or tax. For
    // example, lines of 1000 and 400 give 1400.
    for (const auto &line : lines)
        p.subtotal += line.totalCost;
    p.totalAmount = p.subtotal;
    p.paidAmount = paid;
    p.balanceAmount = p.totalAmount - paid;
    // A payment of 0 or less is Unpaid. A total of 1000 with 400 paid is Partial, with balance
    // 600. Paying the total or more is Paid, and paying 1200 leaves a balance of -200.
    p.paymentStatus = paid <= 0              ? QStringLiteral("Unpaid")
                      : paid < p.totalAmount ? QStringLiteral("Partial")
                                             : QStringLiteral("Paid");
    p.paymentMethod = QStringLiteral("Cash");
    p.createdBy = 1;
    return p;
}

PurchaseItemModel LedgerTest::purchaseLine(std::int64_t productId, double quantity, double rate,
                                           const QString &unit)
{
    PurchaseItemModel line;
    line.productId = productId;
    line.quantity = quantity;
    line.unit = unit;
    line.purchaseRate = rate;
    // Line cost is quantity times rate, so 20 kg at 50 costs 1000.
    line.totalCost = quantity * rate;
    return line;
}

SaleModel LedgerTest::sale(std::int64_t customerId, const QString &invoice, const QString &date,
                           const std::vector<SaleItemModel> &lines, double paid)
{
    SaleModel s;
    s.invoiceNumber = invoice;
    s.customerId = customerId;
    s.saleDate = day(date);
    for (const auto &line : lines)
        s.subtotal += line.totalAmount;
    s.totalAmount = s.subtotal;
    s.paidAmount = paid;
    s.balanceAmount = s.totalAmount - paid;
    s.paymentStatus = paid <= 0              ? QStringLiteral("Unpaid")
                      : paid < s.totalAmount ? QStringLiteral("Partial")
                                             : QStringLiteral("Paid");
    s.paymentMethod = QStringLiteral("Cash");
    s.createdBy = 1;
    return s;
}

SaleItemModel LedgerTest::saleLine(std::int64_t productId, double quantity, double rate, const QString &unit)
{
    SaleItemModel line;
    line.productId = productId;
    line.quantity = quantity;
    line.unit = unit;
    line.sellingRate = rate;
    line.totalAmount = quantity * rate;
    return line;
}

std::int64_t LedgerTest::buy(std::int64_t vendorId, std::int64_t productId, double quantity, double rate,
                             const QString &date)
{
    const QString invoice = QStringLiteral("PUR-T%1").arg(++g_invoice);
    // The same line goes into the bill's totals and into the item list, so the saved bill and its
    // item agree.
    db().savePurchaseTransaction(purchase(vendorId, invoice, date, {purchaseLine(productId, quantity, rate)}),
                                 {purchaseLine(productId, quantity, rate)});
    // The new batch's id is taken as the highest id in stock_batches.
    return static_cast<std::int64_t>(scalar(QStringLiteral("SELECT MAX(id) FROM stock_batches")));
}

double LedgerTest::scalar(const QString &sql, const std::vector<Value> &args)
{
    // Reads the first cell of the first row through asDouble. The query must return at least one
    // row.
    return asDouble(db().rawQuery(sql, args).front().cells().front().second);
}

std::vector<Rows> LedgerTest::snapshot()
{
    std::vector<Rows> all;
    // Holds one Rows per table in tableNames() order, each sorted by id, so equal snapshots mean
    // nothing changed.
    for (const QString &table : DatabaseMigrations::tableNames())
        all.push_back(db().rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)));
    return all;
}
