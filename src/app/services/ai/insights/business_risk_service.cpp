/*
 * Runs five groups of risk rules over inventory, payments, margin, sales activity and purchase
 * spending, and keeps the latest findings for the risk views. evaluateRisks builds a fresh list,
 * replaces m_risks with it and notifies listeners. Each group runs on its own, so a failing query
 * costs only that group's findings. The user's dismiss and resolve choices are sets of ids kept
 * across evaluations, and activeRisks and the counts filter the stored findings through them.
 */
#include "services/ai/insights/business_risk_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/routes.h"
#include "database/database_helper.h"
#include "services/ai/insights/insight_period.h"
#include "services/ai/insights/insight_queries.h"
#include "services/ai/insights/inventory_intelligence_service.h"

#include <algorithm>
#include <exception>
#include <functional>

using namespace insight_period;

namespace {

// Returns s for counts of two or more and nothing otherwise, so 1 gives product and 3 gives
// products; zero also gets the singular.
QString plural(std::int64_t count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

QString rupees(double amount)
{
    return QStringLiteral("\u20B9") + noDecimals(amount);
}

// Runs one rule group; a failure is logged with the group's message and skips the rest of the group.
void runGroup(const QString &message, const std::function<void()> &group)
{
    // Only std::exception is caught; any other exception leaves evaluateRisks.
    try {
        group();
    } catch (const std::exception &e) {
        debugLog(message + QString::fromUtf8(e.what()));
    }
}

} // namespace

BusinessRiskService &BusinessRiskService::instance()
{
    static BusinessRiskService service;
    return service;
}

// Clears the findings and both id sets without notifying listeners.
void BusinessRiskService::resetForTesting()
{
    BusinessRiskService &s = instance();
    s.m_risks.clear();
    s.m_dismissed.clear();
    s.m_resolved.clear();
}

std::vector<BusinessRiskItem> BusinessRiskService::evaluateRisks()
{
    // One clock reading is the detectedAt of every finding in this evaluation and the base for all
    // its date limits.
    const QDateTime now = nowLocal();
    const QDate today = now.date();
    DatabaseHelper &db = DatabaseHelper::instance();
    std::vector<BusinessRiskItem> risks;
    // Aggregate-initialises BusinessRiskItem in field order, so the arguments must follow the
    // struct: id, category, severity, title, description, evidence, detection time, action, route.
    const auto add = [&](QString id, RiskCategory category, RiskSeverity severity, QString title,
                         QString description, QString evidence, QString action, QString route) {
        risks.push_back({std::move(id), category, severity, std::move(title), std::move(description),
                         std::move(evidence), now, std::move(action), std::move(route)});
    };

    runGroup(QStringLiteral("Error evaluating inventory risks: "), [&] {
        std::int64_t outOfStock = 0;
        std::int64_t critical = 0;
        QStringList names;
        for (const InventoryIntelligenceItem &item :
             InventoryIntelligenceService::instance().getInventoryIntelligence()) {
            // Stock at or below zero counts as out of stock whatever its status. Critical Low
            // counts only for positive stock, and Low Stock items raise no finding here.
            if (item.currentStock <= 0) {
                ++outOfStock;
                // Only the first three out-of-stock names go into the description, though the
                // count covers them all.
                if (names.size() < 3)
                    names << item.productName;
            } else if (item.status == QLatin1String("Critical Low")) {
                ++critical;
            }
        }
        if (outOfStock > 0) {
            // Five products out of stock give the id risk_inv_oos_5 and the title 5 products
            // completely out of stock.
            add(QStringLiteral("risk_inv_oos_") + QString::number(outOfStock), RiskCategory::inventory,
                RiskSeverity::critical,
                QString::number(outOfStock) + QStringLiteral(" product") + plural(outOfStock) +
                    QStringLiteral(" completely out of stock"),
                QStringLiteral("Zero quantity remaining in active stock batches (") +
                    names.join(QStringLiteral(", ")) + QStringLiteral("). Direct sales cannot be fulfilled."),
                QString::number(outOfStock) + QStringLiteral(" SKUs at 0 available quantity"),
                QStringLiteral("Create purchase orders immediately or restock from alternate suppliers."),
                routes::aiInventory);
        }
        if (critical > 0) {
            add(QStringLiteral("risk_inv_crit_") + QString::number(critical), RiskCategory::inventory,
                RiskSeverity::warning,
                QString::number(critical) + QStringLiteral(" product") + plural(critical) +
                    QStringLiteral(" approaching stock depletion"),
                QStringLiteral(
                    "Current quantity is below 50% of safety threshold or will exhaust in less than 3 "
                    "days based on current demand velocity."),
                QString::number(critical) + QStringLiteral(" low-stock items detected"),
                QStringLiteral("Review suggested reorder quantities in Inventory Intelligence."),
                routes::aiInventory);
        }
    });

    runGroup(QStringLiteral("Error evaluating payment risks: "), [&] {
        const QString cutOff = overdueCutOff(today);
        const QString nowText = dateTimeText(now);
        // Counted and summed over every overdue bill; the five largest only name an example.
        const insight_queries::OverdueTotals sales = insight_queries::overdueSalesTotals(db, cutOff);
        if (sales.bills > 0) {
            const auto examples = insight_queries::overdueSalesExamples(db, cutOff, nowText);
            // The oldest of the listed bills (the first of them when ages tie).
            const auto oldest =
                std::max_element(examples.begin(), examples.end(),
                                 [](const auto &a, const auto &b) { return a.daysOld < b.daysOld; });
            const std::int64_t n = sales.bills;
            QString description;
            // With no examples returned the description stays empty, but the finding is still
            // added.
            if (oldest != examples.end())
                description = QStringLiteral("Oldest overdue bill is ") + oldest->invoiceNumber +
                              QStringLiteral(" by ") + oldest->partyName + QStringLiteral(" (") +
                              QString::number(oldest->daysOld) + QStringLiteral(" days past invoice date).");
            // Severity turns critical only above 10000 in total overdue; exactly 10000 stays a
            // warning.
            add(QStringLiteral("risk_pay_overdue_sales_") + QString::number(n), RiskCategory::payment,
                sales.amount > 10000 ? RiskSeverity::critical : RiskSeverity::warning,
                QString::number(n) + QStringLiteral(" customer payment") +
                    (n < 2 ? QStringLiteral(" is") : QStringLiteral("s are")) +
                    QStringLiteral(" overdue (>30 days)"),
                description, QStringLiteral("Total overdue: ") + rupees(sales.amount),
                QStringLiteral(
                    "Send automated payment reminders or statement of accounts to pending buyers."),
                routes::buyers);
        }
        const insight_queries::OverdueTotals purchases = insight_queries::overduePurchasesTotals(db, cutOff);
        if (purchases.bills > 0) {
            const std::int64_t n = purchases.bills;
            // Supplier dues are always a warning, however large the amount.
            add(QStringLiteral("risk_pay_overdue_purchases_") + QString::number(n), RiskCategory::payment,
                RiskSeverity::warning,
                QString::number(n) + QStringLiteral(" supplier payment") + plural(n) +
                    QStringLiteral(" pending beyond 30 days"),
                QStringLiteral(
                    "Unsettled vendor invoices may impact supplier trust and future credit terms."),
                QStringLiteral("Pending supplier balance: ") + rupees(purchases.amount),
                QStringLiteral("Review cash buffer and clear critical vendor accounts."), routes::sellers);
        }
    });

    runGroup(QStringLiteral("Error evaluating financial risks: "), [&] {
        const Bounds month = monthToDate(today);
        // The current month to date is compared with the whole-month figures that
        // wholeMonthFigures returns for monthKey(today, 1).
        const insight_queries::MonthFigures prior =
            insight_queries::wholeMonthFigures(db, monthKey(today, 1));
        const double sales = db.getDashboardSales(month.start, month.end);
        const double profit = db.getDashboardProfit(month.start, month.end);
        const double priorSales = prior.sales;
        const double priorProfit = prior.profit;
        const double c = sales > 0 ? profit / sales * 100 : 0.0;
        const double p = priorSales > 0 ? priorProfit / priorSales * 100 : 0.0;
        // Fires only when the prior margin is positive, there are sales this month, and the
        // current margin is more than three points lower. Prior 25.0 and current 21.5 give a
        // finding with a drop of 3.5, while current 22.0 does not.
        if (p > 0 && sales > 0 && c < p - 3) {
            add(QStringLiteral("risk_fin_margin_drop"), RiskCategory::financial, RiskSeverity::warning,
                QStringLiteral("Gross margin decreased compared with the previous period"),
                QStringLiteral("Gross margin dropped by ") + oneDecimal(p - c) +
                    QStringLiteral("% this month (") + oneDecimal(c) + QStringLiteral("% vs ") +
                    oneDecimal(p) +
                    QStringLiteral(
                        "%). Likely due to increased batch purchase costs or uncompensated discounts."),
                QStringLiteral("Current: ") + oneDecimal(c) + QStringLiteral("% | Prior: ") + oneDecimal(p) +
                    QStringLiteral("%"),
                QStringLiteral("Audit latest vendor purchase rates and adjust default selling prices."),
                routes::aiFinance);
        }
    });

    runGroup(QStringLiteral("Error evaluating sales risks: "), [&] {
        // Fires when salesCountSince finds no sales from the date seven days before today.
        if (insight_queries::salesCountSince(db, dayText(today.addDays(-7))) == 0) {
            add(QStringLiteral("risk_sales_zero_7d"), RiskCategory::sales, RiskSeverity::warning,
                QStringLiteral("No new sales transactions recorded in the past 7 days"),
                QStringLiteral("Inactivity detected across sales channels over the last week."),
                QStringLiteral("0 sales bills generated in 7 days"),
                QStringLiteral("Engage existing customers with promotional quotes or seasonal offers."),
                routes::sales);
        }
    });

    runGroup(QStringLiteral("Error evaluating expense risks: "), [&] {
        const Bounds month = monthToDate(today);
        const double pu = db.getDashboardPurchases(month.start, month.end);
        const double sa = db.getDashboardSales(month.start, month.end);
        // Both limits are strict: sales of 8000 and purchases of 12500 pass, since 12500 exceeds
        // both 12000 and 10000. With no sales, any purchase total above 10000 fires.
        if (pu > 1.5 * sa && pu > 10000) {
            add(QStringLiteral("risk_exp_high_purchases"), RiskCategory::expense, RiskSeverity::low,
                QStringLiteral("Inventory purchase expenditures exceed monthly revenues"),
                QStringLiteral("Purchases (") + rupees(pu) + QStringLiteral(") surpass sales (") +
                    rupees(sa) +
                    QStringLiteral(
                        ") by >50%. Normal during inventory build-up, but monitor short-term cash flow."),
                QStringLiteral("Purchases: ") + rupees(pu) + QStringLiteral(" vs Sales: ") + rupees(sa),
                QStringLiteral("Track sell-through rate of incoming stock batches in Inventory AI."),
                routes::aiInventory);
        }
    });

    // The stored list is replaced whole, with dismissed ids included; filtering happens only in
    // activeRisks, and the returned copy is unfiltered.
    m_risks = risks;
    notifyListeners();
    return risks;
}

std::vector<BusinessRiskItem> BusinessRiskService::activeRisks() const
{
    std::vector<BusinessRiskItem> active;
    // A finding is active when its id is in neither the dismissed nor the resolved set.
    for (const BusinessRiskItem &r : m_risks) {
        if (!m_dismissed.contains(r.id) && !m_resolved.contains(r.id))
            active.push_back(r);
    }
    return active;
}

// Rebuilds the active list on every call, so each count reflects the latest evaluation and the
// latest choices.
int BusinessRiskService::countActive(RiskSeverity severity) const
{
    int n = 0;
    for (const BusinessRiskItem &r : activeRisks()) {
        if (r.severity == severity)
            ++n;
    }
    return n;
}

int BusinessRiskService::criticalRiskCount() const
{
    return countActive(RiskSeverity::critical);
}

int BusinessRiskService::warningRiskCount() const
{
    return countActive(RiskSeverity::warning);
}

// The id is not checked against the stored findings, so it may be recorded before such a finding
// appears.
void BusinessRiskService::resolveRisk(const QString &id)
{
    m_resolved.insert(id);
    notifyListeners();
}

void BusinessRiskService::dismissRisk(const QString &id)
{
    m_dismissed.insert(id);
    notifyListeners();
}

// Clears resolved ids as well as dismissed ones, so every stored finding becomes active again.
void BusinessRiskService::resetDismissed()
{
    m_dismissed.clear();
    m_resolved.clear();
    notifyListeners();
}
