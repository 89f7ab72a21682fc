#pragma once

#include <QDateTime>
#include <QString>

enum class RiskSeverity
{
    critical,
    warning,
    low
};

enum class RiskCategory
{
    inventory,
    payment,
    financial,
    sales,
    expense
};

namespace risk_labels {
// "CRITICAL", "WARNING", "LOW RISK".
QString severityLabel(RiskSeverity severity);
// "Inventory Risk", "Payment Risk", "Financial Risk", "Sales Risk", "Expense Anomaly".
QString categoryLabel(RiskCategory category);
// A Material icon name.
QString categoryIcon(RiskCategory category);
} // namespace risk_labels

// One finding of the risk rules. The id names the rule and its count, so a dismissed finding comes back
// under a new id when its count changes.
struct BusinessRiskItem
{
    QString id;
    RiskCategory category = RiskCategory::inventory;
    RiskSeverity severity = RiskSeverity::low;
    QString title;
    QString description;
    QString evidence;
    QDateTime detectedAt;
    QString recommendedAction;
    QString actionRoute;
};
