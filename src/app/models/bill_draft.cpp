/*
 * Turns the bills collected by the entry screens and the add dialog into sale and purchase records
 * and their lines. The header builders run billTotals over the draft lines, so the stored
 * subtotal, total, balance and status come from the same line totals. The dialog builders instead
 * take the dialog's own totals and derive the status with transactionStatus. Line amounts and bill
 * amounts are clamped at zero.
 */
#include "models/bill_draft.h"

#include "format/date_time_text.h"

double BillLineDraft::total() const
{
    // A NaN product, or any result not above zero, gives 0: 2 × 5 − 15 = −5 is stored as 0.
    const double value = quantity * rate - discount;
    return value > 0 ? value : 0.0;
}

BillTotals billTotals(const std::vector<BillLineDraft> &lines, double orderDiscount, double paid)
{
    BillTotals totals;
    for (const BillLineDraft &line : lines)
        totals.subtotal += line.total();
    const double total = totals.subtotal - orderDiscount;
    totals.total = total > 0 ? total : 0.0;
    const double balance = totals.total - paid;
    totals.balance = balance > 0 ? balance : 0.0;
    // Total is tested first, so a bill that comes to 0 is "Paid" even when nothing was paid; paid
    // 150 against total 100 is "Paid" with balance 0.
    if (totals.total == 0 || paid >= totals.total)
        totals.status = QStringLiteral("Paid");
    else if (paid > 0)
        totals.status = QStringLiteral("Partial");
    else
        totals.status = QStringLiteral("Pending");
    return totals;
}

namespace {

std::optional<QString> notesOf(const QString &notes)
{
    // Blank notes become absent, and kept notes lose surrounding blanks, so "  ok " is stored as
    // "ok".
    const QString trimmed = notes.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SaleModel saleOf(const BillHeader &header, const std::vector<BillLineDraft> &lines)
{
    const BillTotals totals = billTotals(lines, header.orderDiscount, header.paid);
    SaleModel sale;
    sale.invoiceNumber = header.invoiceNumber;
    sale.customerId = header.partyId;
    sale.saleDate = header.date;
    sale.subtotal = totals.subtotal;
    // Only the order discount is stored here; line discounts sit in each line and are already
    // inside the subtotal.
    sale.discount = header.orderDiscount;
    sale.tax = 0;
    sale.totalAmount = totals.total;
    // Paid may exceed the total, while the balance has already been clamped to 0.
    sale.paidAmount = header.paid;
    sale.balanceAmount = totals.balance;
    sale.paymentStatus = totals.status;
    sale.paymentMethod = header.paymentMethod;
    sale.notes = notesOf(header.notes);
    sale.createdBy = header.createdBy;
    return sale;
}

std::vector<SaleItemModel> saleLinesOf(const std::vector<BillLineDraft> &lines)
{
    std::vector<SaleItemModel> items;
    for (const BillLineDraft &line : lines) {
        SaleItemModel item;
        item.productId = line.productId;
        item.quantity = line.quantity;
        item.unit = line.unit;
        item.sellingRate = line.rate;
        item.discount = line.discount;
        // The clamped line total, so a discount larger than quantity × rate stores 0 rather than a
        // negative amount.
        item.totalAmount = line.total();
        items.push_back(item);
    }
    return items;
}

PurchaseModel purchaseOf(const BillHeader &header, const std::vector<BillLineDraft> &lines)
{
    const BillTotals totals = billTotals(lines, header.orderDiscount, header.paid);
    PurchaseModel purchase;
    purchase.invoiceNumber = header.invoiceNumber;
    purchase.vendorId = header.partyId;
    purchase.purchaseDate = header.date;
    purchase.subtotal = totals.subtotal;
    purchase.discount = header.orderDiscount;
    purchase.tax = 0;
    purchase.additionalCost = 0;
    purchase.totalAmount = totals.total;
    purchase.paidAmount = header.paid;
    purchase.balanceAmount = totals.balance;
    purchase.paymentStatus = totals.status;
    purchase.paymentMethod = header.paymentMethod;
    purchase.notes = notesOf(header.notes);
    purchase.createdBy = header.createdBy;
    return purchase;
}

std::vector<PurchaseItemModel> purchaseLinesOf(const std::vector<BillLineDraft> &lines)
{
    std::vector<PurchaseItemModel> items;
    for (const BillLineDraft &line : lines) {
        PurchaseItemModel item;
        item.productId = line.productId;
        item.quantity = line.quantity;
        item.unit = line.unit;
        item.purchaseRate = line.rate;
        item.discount = line.discount;
        item.totalCost = line.total();
        items.push_back(item);
    }
    return items;
}

QString transactionStatus(double balance, double paid)
{
    // The negated test sends zero, negative and NaN balances to "Paid". Balance 30 with paid 0
    // gives "Unpaid", where billTotals would say "Pending".
    if (!(balance > 0))
        return QStringLiteral("Paid");
    return paid > 0 ? QStringLiteral("Partial") : QStringLiteral("Unpaid");
}

SaleModel saleOf(const TransactionResult &result, std::int64_t customerId, const QString &invoiceNumber,
                 std::int64_t createdBy)
{
    SaleModel sale;
    sale.invoiceNumber = invoiceNumber;
    sale.customerId = customerId;
    // The fallback argument is evaluated before value_or runs, so the clock is read even when a
    // date was chosen.
    sale.saleDate = result.date.value_or(nowLocal());
    // The dialog has no order discount, so subtotal and total both take its total and no discount
    // is set here.
    sale.subtotal = result.totalAmount;
    sale.totalAmount = result.totalAmount;
    sale.paidAmount = result.paidAmount;
    sale.balanceAmount = result.balanceAmount;
    sale.paymentMethod = QStringLiteral("Cash");
    sale.paymentStatus = transactionStatus(result.balanceAmount, result.paidAmount);
    sale.createdBy = createdBy;
    return sale;
}

std::vector<SaleItemModel> saleLinesOf(const TransactionResult &result)
{
    std::vector<SaleItemModel> items;
    for (const TransactionItemDraft &draft : result.items) {
        SaleItemModel item;
        item.productId = draft.productId;
        item.unit = draft.unit;
        item.unitQty = draft.units;
        item.kgPerUnit = draft.perUnit;
        item.quantity = draft.quantity();
        item.sellingRate = draft.rate;
        // Equals draft.total(): 3 packs × 25 per pack at rate 40 give quantity 75 and amount 3000.
        item.totalAmount = draft.quantity() * draft.rate;
        items.push_back(item);
    }
    return items;
}

PurchaseModel purchaseOf(const TransactionResult &result, std::int64_t vendorId, const QString &invoiceNumber,
                         std::int64_t createdBy)
{
    PurchaseModel purchase;
    purchase.invoiceNumber = invoiceNumber;
    purchase.vendorId = vendorId;
    purchase.purchaseDate = result.date.value_or(nowLocal());
    purchase.subtotal = result.totalAmount;
    purchase.totalAmount = result.totalAmount;
    purchase.paidAmount = result.paidAmount;
    purchase.balanceAmount = result.balanceAmount;
    purchase.paymentMethod = QStringLiteral("Cash");
    purchase.paymentStatus = transactionStatus(result.balanceAmount, result.paidAmount);
    purchase.createdBy = createdBy;
    return purchase;
}

std::vector<PurchaseItemModel> purchaseLinesOf(const TransactionResult &result)
{
    std::vector<PurchaseItemModel> items;
    for (const TransactionItemDraft &draft : result.items) {
        PurchaseItemModel item;
        item.productId = draft.productId;
        item.unit = draft.unit;
        item.unitQty = draft.units;
        item.kgPerUnit = draft.perUnit;
        item.quantity = draft.quantity();
        item.purchaseRate = draft.rate;
        // Multiplies in the same order as quantity() × rate, so it matches the sale side's amount
        // for an identical line.
        item.totalCost = draft.units * draft.perUnit * draft.rate;
        items.push_back(item);
    }
    return items;
}
