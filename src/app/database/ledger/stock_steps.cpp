/*
 * Reads and changes a product's stock held in batches, taking a sale line's quantity from the
 * oldest batches first. planFifo only reads and returns a FifoPlan, and consumeFifo writes that
 * plan as given, so the batches must not change between the two calls within the transaction.
 * giveBackConsumption reverses what consumeFifo recorded for one sale item. recordMovement logs a
 * movement against the stock total as it stands when called, so it belongs after the stock change
 * has been written.
 */
#include "database/ledger/stock_steps.h"

#include "database/ledger/ledger_checks.h"
#include "database/sqlite/sqlite_connection.h"

namespace ledger {

namespace {

// A REAL or INTEGER column becomes a double; NULL or text becomes 0.
double realOf(const Value &value)
{
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*i);
    return 0.0;
}

} // namespace

double currentStock(Executor &executor, std::int64_t productId)
{
    // Same sum as over every active batch: batches at zero add nothing, and
    // idx_stock_batches_stock holds only the others, in the same order.
    Statement stmt = executor.connection().prepare(
        QStringLiteral("SELECT SUM(remaining_quantity) as total FROM stock_batches "
                       "WHERE product_id = ? AND is_active = 1 AND remaining_quantity <> 0"));
    stmt.bind(1, productId);
    // SUM over no rows is NULL, which realOf turns into 0.
    return stmt.step() ? realOf(stmt.column(0)) : 0.0;
}

FifoPlan planFifo(Executor &executor, std::int64_t productId, double quantity)
{
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    // Served by idx_stock_batches_fifo: only batches that still hold stock are visited.
    Statement stmt = executor.connection().prepare(
        QStringLiteral("SELECT id, remaining_quantity, purchase_rate FROM stock_batches "
                       "WHERE product_id = ? AND remaining_quantity > 0 AND is_active = 1 "
                       "ORDER BY purchase_date ASC, id ASC"));
    stmt.bind(1, productId);
    FifoPlan plan;
    // The tolerance scales with the requested quantity alone, with a floor of 1e-9, by the same
    // rule that exceedsStock uses.
    const double tolerance = stockTolerance(quantity, 0.0);
    double remaining = quantity;
    // A remainder within the tolerance is what the sums lost, not stock still needed.
    while (remaining > tolerance && stmt.step()) {
        BatchTake take;
        take.batchId = std::get<std::int64_t>(stmt.column(0));
        const double available = realOf(stmt.column(1));
        take.rate = realOf(stmt.column(2));
        // Example: 5 wanted from batches holding 2 and then 10, at rates 100 and 120. The plan
        // takes 2 (leaving 0) and then 3 (leaving 7), for a cost of 2×100 + 3×120 = 560 and a
        // shortfall of 0.
        take.quantity = remaining <= available ? remaining : available;
        take.newRemaining = available - take.quantity;
        remaining -= take.quantity;
        plan.cost += take.quantity * take.rate;
        plan.takes.push_back(take);
    }
    // A shortfall is reported rather than thrown; whoever uses the plan decides whether an
    // uncovered quantity is refused.
    plan.shortfall = remaining > tolerance ? remaining : 0.0;
    // The check runs after the walk, so a cost that overflowed to infinity throws before anything
    // is written.
    requireRecordable(plan.cost, QStringLiteral("cost of the line"));
    return plan;
}

void consumeFifo(Executor &executor, const FifoPlan &plan, std::int64_t saleId, std::int64_t saleItemId,
                 const QString &now)
{
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    SqliteConnection &connection = executor.connection();
    // Each take writes its consumption row and then sets the batch's remaining quantity to the
    // planned absolute value, not a decrement. A plan made before another change to the same batch
    // would overwrite that change.
    for (const BatchTake &take : plan.takes) {
        Statement consume = connection.prepare(QStringLiteral(
            "INSERT INTO fifo_batch_consumption (sale_id, sale_item_id, batch_id, quantity_consumed, "
            "purchase_rate, total_cost, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        consume.bindAll(
            {saleId, saleItemId, take.batchId, take.quantity, take.rate, take.quantity * take.rate, now});
        consume.step();
        Statement lower = connection.prepare(
            QStringLiteral("UPDATE stock_batches SET remaining_quantity = ?, updated_at = ? WHERE id = ?"));
        lower.bindAll({take.newRemaining, now, take.batchId});
        lower.step();
    }
}

void giveBackConsumption(Executor &executor, std::int64_t saleItemId, const QString &now)
{
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    SqliteConnection &connection = executor.connection();
    // Rows are gathered first, and the reading statement is closed by the inner scope before any
    // update runs on the same connection.
    std::vector<std::pair<std::int64_t, double>> consumed;
    {
        Statement rows = connection.prepare(QStringLiteral(
            "SELECT batch_id, quantity_consumed FROM fifo_batch_consumption WHERE sale_item_id = ?"));
        rows.bind(1, saleItemId);
        while (rows.step())
            consumed.emplace_back(std::get<std::int64_t>(rows.column(0)), realOf(rows.column(1)));
    }
    // Each restore adds back to the batch's current remaining quantity, so it is correct even if
    // the batch changed after the sale.
    for (const auto &[batchId, quantity] : consumed) {
        Statement restore =
            connection.prepare(QStringLiteral("UPDATE stock_batches SET remaining_quantity = "
                                              "remaining_quantity + ?, updated_at = ? WHERE id = ?"));
        restore.bindAll({quantity, now, batchId});
        restore.step();
    }
    // Because the rows are deleted after restoring, a second call for the same sale item finds
    // nothing and changes nothing.
    Statement forget =
        connection.prepare(QStringLiteral("DELETE FROM fifo_batch_consumption WHERE sale_item_id = ?"));
    forget.bind(1, saleItemId);
    forget.step();
}

void recordMovement(Executor &executor, const Movement &m)
{
    Q_ASSERT_X(executor.connection().inTransaction(), "ledger", "runs inside the operation's transaction");
    // The stock read here already includes the movement, and previous_quantity is derived from it.
    // Example: stock 7 after a sale of 3 (stockChange −3) gives previous 10 and new 7.
    const double stock = currentStock(executor, m.productId);
    requireRecordable(stock, QStringLiteral("stock of the product"));
    Statement stmt = executor.connection().prepare(QStringLiteral(
        "INSERT INTO stock_movements (product_id, batch_id, movement_type, quantity, previous_quantity, "
        "new_quantity, reference_type, reference_id, notes, created_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)"));
    stmt.bindAll({m.productId, optionalValue(m.batchId), m.movementType, m.quantity, stock - m.stockChange,
                  stock, m.referenceType, m.referenceId, m.createdBy, m.createdAt});
    stmt.step();
}

} // namespace ledger
