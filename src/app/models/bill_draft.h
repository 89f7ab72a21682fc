#pragma once

#include "models/purchase_item_model.h"
#include "models/purchase_model.h"
#include "models/sale_item_model.h"
#include "models/sale_model.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Bills as the entry screens collect them, their arithmetic, and the records they are saved as.

// A line of the new sale and new purchase screens.
struct BillLineDraft final
{
    std::int64_t productId = 0;
    QString productName{};
    double quantity = 0.0;
    QString unit{}; // upper case
    double rate = 0.0;
    double discount = 0.0;

    // Quantity × rate − discount, and 0 when that is not positive.
    double total() const;

    bool operator==(const BillLineDraft &) const = default;
};

struct BillTotals final
{
    double subtotal = 0.0;
    double total = 0.0;   // subtotal − order discount, 0 when not positive
    double balance = 0.0; // total − paid, 0 when not positive
    QString status{};     // "Paid", "Partial" or "Pending"

    bool operator==(const BillTotals &) const = default;
};

BillTotals billTotals(const std::vector<BillLineDraft> &lines, double orderDiscount, double paid);

// What the entry screens fill in besides the lines.
struct BillHeader final
{
    std::int64_t partyId = 0;
    QString invoiceNumber{};
    QDateTime date{};
    double orderDiscount = 0.0;
    double paid = 0.0; // as typed, not limited to the total
    QString paymentMethod{};
    QString notes{}; // stored trimmed, none when empty
    std::int64_t createdBy = 1;
};

SaleModel saleOf(const BillHeader &header, const std::vector<BillLineDraft> &lines);
std::vector<SaleItemModel> saleLinesOf(const std::vector<BillLineDraft> &lines);
PurchaseModel purchaseOf(const BillHeader &header, const std::vector<BillLineDraft> &lines);
std::vector<PurchaseItemModel> purchaseLinesOf(const std::vector<BillLineDraft> &lines);

// A line of the add-sale / add-purchase dialog of the details screens: packs, quantity per pack, rate.
struct TransactionItemDraft final
{
    std::int64_t productId = 0;
    QString productName{};
    QString unit{}; // upper case
    double units = 0.0;
    double perUnit = 0.0;
    double rate = 0.0;

    double quantity() const { return units * perUnit; }
    // Units × quantity per unit × rate.
    double total() const { return units * perUnit * rate; }

    bool operator==(const TransactionItemDraft &) const = default;
};

// What that dialog returns: its lines, the paid amount, the balance and total, and the chosen date.
struct TransactionResult final
{
    std::vector<TransactionItemDraft> items;
    double paidAmount = 0.0;
    double balanceAmount = 0.0; // subtotal − paid
    double totalAmount = 0.0;   // subtotal
    std::optional<QDateTime> date;
};

// "Paid" when nothing is left, "Partial" when something was paid, else "Unpaid".
QString transactionStatus(double balance, double paid);

// The bill the details screens record from the dialog: paid in cash, dated as chosen (else now), by
// `createdBy`; each line in its product's own unit.
SaleModel saleOf(const TransactionResult &result, std::int64_t customerId, const QString &invoiceNumber,
                 std::int64_t createdBy);
std::vector<SaleItemModel> saleLinesOf(const TransactionResult &result);
PurchaseModel purchaseOf(const TransactionResult &result, std::int64_t vendorId, const QString &invoiceNumber,
                         std::int64_t createdBy);
std::vector<PurchaseItemModel> purchaseLinesOf(const TransactionResult &result);
