/*
 * Turns risk severities and categories into the display labels and icon names used by the risk
 * views.
 */
#include "services/ai/insights/business_risk_item.h"

namespace risk_labels {

// Each switch names every enumerator, and the last one falls through to the trailing return, so
// any value outside the enum also gets that label.
QString severityLabel(RiskSeverity severity)
{
    switch (severity) {
    case RiskSeverity::critical:
        return QStringLiteral("CRITICAL");
    case RiskSeverity::warning:
        return QStringLiteral("WARNING");
    case RiskSeverity::low:
        break;
    }
    return QStringLiteral("LOW RISK");
}

QString categoryLabel(RiskCategory category)
{
    switch (category) {
    case RiskCategory::inventory:
        return QStringLiteral("Inventory Risk");
    case RiskCategory::payment:
        return QStringLiteral("Payment Risk");
    case RiskCategory::financial:
        return QStringLiteral("Financial Risk");
    case RiskCategory::sales:
        return QStringLiteral("Sales Risk");
    case RiskCategory::expense:
        break;
    }
    return QStringLiteral("Expense Anomaly");
}

QString categoryIcon(RiskCategory category)
{
    switch (category) {
    case RiskCategory::inventory:
        return QStringLiteral("inventory_2");
    case RiskCategory::payment:
        return QStringLiteral("payments");
    case RiskCategory::financial:
        return QStringLiteral("trending_down");
    case RiskCategory::sales:
        return QStringLiteral("point_of_sale");
    case RiskCategory::expense:
        break;
    }
    return QStringLiteral("receipt_long");
}

} // namespace risk_labels
