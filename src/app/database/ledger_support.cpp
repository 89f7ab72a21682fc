/*
 * Gives the ledger operations shared helpers: text for amounts, product names, row lookups, value
 * checks that throw LedgerError, and a read-only first-in first-out walk over a product's stock
 * batches. It also provides inserts for a stock movement and for a bill's initial payment. Each
 * writer inserts one row with values its caller already computed and reads neither stock nor bill
 * first. planFifo only plans and writes nothing, so applying its takes is left to the caller.
 */
#include "database/ledger_support.h"

#include "database/ledger_error.h"
#include "database/sqlite_connection.h"
#include "format/date_time_text.h"

#include <cmath>

namespace ledger {

QString twoDecimals(double value)
{
    // The output is always fixed-point with two decimals, e.g. 3.6 gives "3.60".
    return QString::number(value, 'f', 2);
}

QString productName(Executor &executor, std::int64_t productId)
{
    Statement stmt = executor.connection().prepare(QStringLiteral("SELECT name FROM products WHERE id = ?"));
    stmt.bind(1, productId);
    if (stmt.step()) {
        const Value name = stmt.column(0);
        if (const auto *text = std::get_if<QString>(&name))
            return *text;
    }
    // Returned when no row matches or when the name is not text.
    return QStringLiteral("Product");
}

bool rowExists(Executor &executor, const char *table, std::int64_t id)
{
    // The table name is placed into the SQL text because an identifier cannot be bound; any
    // matching row makes the result true.
    Statement stmt = executor.connection().prepare(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(QLatin1String(table)));
    stmt.bind(1, id);
    return stmt.step();
}

void requireFinite(double value, const QString &what)
{
    if (!std::isfinite(value))
        throw LedgerError(QStringLiteral("Invalid %1: %2 is not a number").arg(what, QString::number(value)));
}

void requireNonNegative(double value, const QString &what)
{
    // Finiteness is checked first, so NaN gets the "not a number" message; NaN < 0 is false, so
    // the negative test alone would let it through.
    requireFinite(value, what);
    if (value < 0)
        throw LedgerError(QStringLiteral("Invalid %1: %2 is negative").arg(what, QString::number(value)));
}

std::vector<BatchTake> planFifo(Executor &executor, std::int64_t productId, double needed, double &stillNeeded)
{
    // Served by idx_stock_batches_fifo: only batches that still hold stock are visited.
    Statement stmt = executor.connection().prepare(
        QStringLiteral("SELECT id, remaining_quantity, purchase_rate FROM stock_batches "
                       "WHERE product_id = ? AND remaining_quantity > 0 AND is_active = 1 "
                       "ORDER BY purchase_date ASC, id ASC"));
    stmt.bind(1, productId);
    std::vector<BatchTake> takes;
    double remaining = needed;
    // The walk stops once nothing remains or the batches run out. Only an exact 0 or less ends it
    // early; there is no rounding allowance.
    while (remaining > 0 && stmt.step()) {
        BatchTake take;
        take.batchId = std::get<std::int64_t>(stmt.column(0));
        const Value left = stmt.column(1);
        const double available = std::holds_alternative<double>(left) ? std::get<double>(left)
                                                                      : static_cast<double>(std::get<std::int64_t>(left));
        const Value rate = stmt.column(2);
        take.rate = std::holds_alternative<double>(rate) ? std::get<double>(rate)
                                                          : static_cast<double>(std::get<std::int64_t>(rate));
        // Example: 5 needed from batches of 2 and 10 takes 2 (leaving 0) and 3 (leaving 7), with
        // stillNeeded 0. With only the batch of 2, stillNeeded is 3.
        take.quantity = remaining <= available ? remaining : available;
        take.newRemaining = available - take.quantity;
        remaining -= take.quantity;
        takes.push_back(take);
    }
    // This is written through the out parameter. The returned vector is empty when no batch holds
    // stock.
    stillNeeded = remaining;
    return takes;
}

void insertMovement(Executor &executor, const Movement &m)
{
    Statement stmt = executor.connection().prepare(QStringLiteral(
        "INSERT INTO stock_movements (product_id, batch_id, movement_type, quantity, previous_quantity, "
        "new_quantity, reference_type, reference_id, notes, created_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"));
    // previous_quantity and new_quantity are stored exactly as the caller set them; no stock is
    // read here.
    stmt.bindAll({m.productId, optionalValue(m.batchId), m.movementType, m.quantity, m.previousQuantity,
                  m.newQuantity, m.referenceType, m.referenceId, m.createdBy, m.createdAt});
    stmt.step();
}

void insertInitialPayment(Executor &executor, const InitialPayment &p)
{
    // The row PaymentModel::toMap gives, written without building the model: every bill paid at once
    // comes through here.
    Statement stmt = executor.connection().prepare(QStringLiteral(
        "INSERT INTO payments (reference_type, reference_id, payment_type, amount, payment_method, payment_date, "
        "reference_number, notes, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)"));
    // Values bind in placeholder order. reference_number is a literal NULL in the SQL, so "Initial
    // payment" fills the notes column.
    stmt.bindAll({p.referenceType, p.referenceId, p.paymentType, p.amount, p.paymentMethod, toIsoText(p.paymentDate),
                  QStringLiteral("Initial payment"), p.createdBy, p.createdAt});
    stmt.step();
}

QString paymentStatus(double balance, double paid)
{
    // An overpaid bill, with a negative balance, also counts as "Paid".
    if (balance > 0)
        return paid > 0 ? QStringLiteral("Partial") : QStringLiteral("Unpaid");
    return QStringLiteral("Paid");
}

} // namespace ledger
