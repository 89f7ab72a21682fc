/*
 * Reads a row of a buyer's or seller's payment list. The bill id comes from sale_id when the row
 * has that column, else from purchase_id.
 */
#include "models/party_payment.h"

#include "models/model_parsing.h"

PartyPayment PartyPayment::fromRow(const Row &row)
{
    PartyPayment result;
    result.payment = PaymentModel::fromMap(row);
    result.billId = asInt(row.contains(u"sale_id") ? row.value(u"sale_id") : row.value(u"purchase_id"));
    result.billTotal = asDouble(row.value(u"total_amount"));
    result.storedDate = asString(row.value(u"payment_date"));
    return result;
}
