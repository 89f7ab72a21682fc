/*
 * Builds one displayed bill line from a joined sale or purchase row. common reads the columns both
 * queries share. Each factory then fills the date, rate, line total, ids and bill total from its
 * own column names. Null or unreadable values come out as 0 or the empty text.
 */
#include "models/party_bill_line.h"

#include "models/model_parsing.h"

namespace {

PartyBillLine common(const Row &row)
{
    PartyBillLine line;
    line.productName = asString(row.value(u"product_name"));
    line.unitQty = asDouble(row.value(u"unit_qty"));
    line.kgPerUnit = asDouble(row.value(u"kg_per_unit"));
    line.quantity = asDouble(row.value(u"quantity"));
    line.unit = asString(row.value(u"unit"));
    line.productId = asInt(row.value(u"product_id"));
    line.paid = asDouble(row.value(u"paid_amount"));
    line.balance = asDouble(row.value(u"balance_amount"));
    line.status = asString(row.value(u"payment_status"));
    return line;
}

} // namespace

PartyBillLine PartyBillLine::fromSaleRow(const Row &row)
{
    PartyBillLine line = common(row);
    // The date is kept as the stored text and is not parsed.
    line.date = asString(row.value(u"sale_date"));
    line.rate = asDouble(row.value(u"selling_rate"));
    // The line total is taken as stored, not recomputed from quantity and rate.
    line.lineTotal = asDouble(row.value(u"total_amount"));
    line.lineId = asInt(row.value(u"sale_item_id"));
    line.billId = asInt(row.value(u"sale_id"));
    line.billTotal = asDouble(row.value(u"sale_total"));
    return line;
}

PartyBillLine PartyBillLine::fromPurchaseRow(const Row &row)
{
    PartyBillLine line = common(row);
    line.date = asString(row.value(u"purchase_date"));
    line.rate = asDouble(row.value(u"purchase_rate"));
    // On the purchase side the line total comes from total_cost rather than total_amount.
    line.lineTotal = asDouble(row.value(u"total_cost"));
    line.lineId = asInt(row.value(u"purchase_item_id"));
    line.billId = asInt(row.value(u"purchase_id"));
    line.billTotal = asDouble(row.value(u"purchase_total"));
    return line;
}
