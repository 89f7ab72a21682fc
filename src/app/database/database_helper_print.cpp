/*
 * Builds the printable form of one sale or purchase from three reads. First it reads the bill row
 * joined to its party's name, address and phone, then the bill's lines with their product names in
 * line-id order, then the payments made against it in date order. The bill row fills the model's
 * header and totals, each line becomes a numbered item, and the payment rows are passed on as
 * read.
 */
#include "database/database_helper.h"

#include "database/ledger/ledger_error.h"
#include "models/model_parsing.h"

PrintBillModel DatabaseHelper::getPrintBill(const QString &type, std::int64_t id)
{
    // Only the exact text "Purchase" selects the purchase tables; any other type, including
    // "purchase", reads the sales tables.
    const bool purchase = type == QLatin1String("Purchase");
    SqliteConnection &db = database();
    Executor executor(db);
    // LEFT JOIN keeps a bill whose party row is missing; its party columns then come back null.
    const Rows bills = executor.rawQuery(
        purchase ? QStringLiteral(
                       "SELECT p.*, v.name AS party_name, v.address AS party_address, v.phone AS party_phone "
                       "FROM purchases p LEFT JOIN vendors v ON v.id = p.vendor_id WHERE p.id = ?")
                 : QStringLiteral(
                       "SELECT s.*, c.name AS party_name, c.address AS party_address, c.phone AS party_phone "
                       "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id WHERE s.id = ?"),
        {id});
    // An unknown id stops here, before any line or payment query runs.
    if (bills.empty())
        throw LedgerError(purchase ? QStringLiteral("Purchase not found") : QStringLiteral("Sale not found"));
    const Row &bill = bills.front();

    PrintBillModel model;
    // The type is rewritten to the canonical "Purchase" or "Sale", because the payments query
    // below matches reference_type against it exactly.
    model.type = purchase ? QStringLiteral("Purchase") : QStringLiteral("Sale");
    model.invoiceNumber = asString(bill.value(u"invoice_number"));
    model.date = asDate(bill.value(purchase ? u"purchase_date" : u"sale_date"));
    model.party = asString(bill.value(u"party_name"));
    model.partyAddress = asString(bill.value(u"party_address"));
    model.partyPhone = asString(bill.value(u"party_phone"));
    model.subtotal = asDouble(bill.value(u"subtotal"));
    model.discount = asDouble(bill.value(u"discount"));
    model.tax = asDouble(bill.value(u"tax"));
    model.additionalCost = asDouble(bill.value(u"additional_cost"));
    model.totalAmount = asDouble(bill.value(u"total_amount"));
    model.paidAmount = asDouble(bill.value(u"paid_amount"));
    model.balanceAmount = asDouble(bill.value(u"balance_amount"));

    const Rows lines = executor.rawQuery(
        purchase ? QStringLiteral(
                       "SELECT i.*, pr.name AS product_name FROM purchase_items i "
                       "LEFT JOIN products pr ON pr.id = i.product_id WHERE i.purchase_id = ? ORDER BY i.id")
                 : QStringLiteral(
                       "SELECT i.*, pr.name AS product_name FROM sale_items i "
                       "LEFT JOIN products pr ON pr.id = i.product_id WHERE i.sale_id = ? ORDER BY i.id"),
        {id});
    // Serial numbers start at 1 and follow line-id order, so a bill with three lines numbers them
    // 1, 2 and 3.
    int serial = 0;
    for (const Row &line : lines) {
        PrintBillItem item;
        item.serialNumber = ++serial;
        item.particulars = asString(line.value(u"product_name"));
        item.rate = asDouble(line.value(purchase ? u"purchase_rate" : u"selling_rate"));
        // The quantity the rate applies to, so rate × quantity is the amount; packs are shown beside it.
        item.quantity = asDouble(line.value(u"quantity"));
        item.packs = asDouble(line.value(u"unit_qty"));
        item.perPack = asDouble(line.value(u"kg_per_unit"));
        // The line amount is stored as total_cost on purchase lines and as total_amount on sale
        // lines.
        item.amount = asDouble(line.value(purchase ? u"total_cost" : u"total_amount"));
        model.items.push_back(item);
    }
    model.payments = executor.rawQuery(QStringLiteral("SELECT * FROM payments WHERE reference_type = ? AND "
                                                      "reference_id = ? ORDER BY payment_date ASC, id ASC"),
                                       {model.type, id});
    return model;
}
