#pragma once

#include "core/value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// One bill as the print list shows it.
struct TransactionSummary final
{
    std::int64_t id = 0;
    QString type; // "Sale" or "Purchase"
    QString invoiceNumber;
    QDateTime date;
    QString party;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
    double balanceAmount = 0.0;
    QString paymentStatus;
    QString products; // the lines' product names, joined by ", "
    double totalQuantity = 0.0;

    bool operator==(const TransactionSummary &) const = default;
};

// One printed line of a bill.
struct PrintBillItem final
{
    int serialNumber = 0;
    QString particulars;
    double rate = 0.0;
    double quantity = 0.0; // what the rate applies to
    double packs = 0.0;    // packs of the line (unit_qty), 0 when packs are not used
    double perPack = 0.0;  // quantity per pack (kg_per_unit)
    double amount = 0.0;

    bool operator==(const PrintBillItem &) const = default;
};

// Everything a bill document needs.
struct PrintBillModel final
{
    QString type;
    QString invoiceNumber;
    QDateTime date;
    QString party;
    QString partyAddress;
    QString partyPhone;
    QString businessName = QStringLiteral("BUSINESS NAME");
    std::vector<PrintBillItem> items;
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double additionalCost = 0.0;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
    double balanceAmount = 0.0;
    Rows payments; // every payment row of the bill, oldest first

    bool isSale() const { return type != QLatin1String("Purchase"); }
};
