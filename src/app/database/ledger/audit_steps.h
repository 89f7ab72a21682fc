#pragma once

#include "database/sqlite/executor.h"

#include <QString>

#include <cstdint>

// The edit log: one audit_logs row per change to the books, written inside the change's own transaction
// so a change that is rolled back leaves no row. The row's user is the signed-in user (current_user).
namespace ledger {

// What a row points at: the party whose statement the change belongs to ("Customer", "Vendor"), or the
// product; the bill, line or payment is named in the description.
struct AuditEntry
{
    QString action; // "Line corrected", "Payment added", ...
    QString module; // "Sales", "Purchases", "Payments", "Sellers", "Products"
    QString referenceType;
    std::int64_t referenceId = 0;
    QString description; // values before → after
};

void writeAudit(Executor &executor, const AuditEntry &entry);

// Pieces of descriptions: "₹1234.50"; "a → b", or just "a" when nothing changed.
QString auditMoney(double value);
QString auditChange(const QString &before, const QString &after);

// A recorded line's numbers before or after a correction.
struct LineValues
{
    double unitQty = 0.0;
    double kgPerUnit = 0.0;
    double quantity = 0.0;
    double rate = 0.0;
    double total = 0.0;
};
// "Sale INV-7, Rice: packs 2.0 → 3.0 × 5.0 KG, quantity 10.0 → 15.0 KG, rate ₹50.00, line total
// ₹500.00 → ₹750.00; bill total ₹500.00 → ₹750.00"
QString describeLineCorrection(const QString &bill, const QString &product, const QString &unit,
                               const LineValues &before, const LineValues &after, double billTotalBefore,
                               double billTotalAfter);

} // namespace ledger
