#pragma once

#include "core/change_notifier.h"
#include "services/ai/insights/business_risk_item.h"

#include <QSet>

#include <vector>

// Runs the five rule groups over stock, overdue bills, margins, sales activity and purchase spending.
// Keeps the last list and the dismissed and resolved ids (in memory only); notifies on every change.
class BusinessRiskService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessRiskService)

public:
    static BusinessRiskService &instance();
    static void resetForTesting();

    // All rules in order; a failing group is logged and skipped. The list becomes the current list.
    std::vector<BusinessRiskItem> evaluateRisks();

    const std::vector<BusinessRiskItem> &currentRisks() const { return m_risks; }
    std::vector<BusinessRiskItem> activeRisks() const;
    int criticalRiskCount() const;
    int warningRiskCount() const;

    void resolveRisk(const QString &id);
    void dismissRisk(const QString &id);
    void resetDismissed();

private:
    BusinessRiskService() = default;

    int countActive(RiskSeverity severity) const;

    std::vector<BusinessRiskItem> m_risks;
    QSet<QString> m_dismissed;
    QSet<QString> m_resolved;
};
