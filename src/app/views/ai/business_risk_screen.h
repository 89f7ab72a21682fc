#pragma once

#include "services/ai/insights/business_risk_item.h"
#include "views/ai/ai_screen_parts.h"

#include <QList>

class QButtonGroup;
class QVBoxLayout;
class StatCard;

// "/ai_risks": the active risks with their evidence and actions, filtered by category.
class BusinessRiskScreen final : public ai_parts::AnalysisFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessRiskScreen)

public:
    explicit BusinessRiskScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    // Loading state, evaluateRisks, content.
    void reevaluate();
    QString filter() const { return m_filter; }
    void setFilter(const QString &word);

protected:
    void load() override;

private:
    void redraw();
    QWidget *riskCard(const BusinessRiskItem &risk);

    QList<StatCard *> m_tiles;
    QVBoxLayout *m_list;
    QString m_filter = QStringLiteral("All");
    QButtonGroup *m_chips;
};
