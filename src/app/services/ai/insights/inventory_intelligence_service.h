#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct InventoryIntelligenceItem
{
    std::int64_t productId = 0;
    QString productName; // "Product #" + id when missing
    QString code;        // "PRD-" + id
    QString unit;        // upper case, "PCS" when missing
    double currentStock = 0.0;
    double minimumLevel = 0.0;
    double dailyVelocity = 0.0;
    double daysRemaining = 0.0;
    double suggestedReorder = 0.0;
    QString status; // "Out of Stock", "Critical Low", "Low Stock", "Slow Moving", "Healthy"
    QString insight;
    double stockValue = 0.0;
};

// Classifies every active product by its stock against its minimum level and its sales of the last 30
// days. Stateless; every call reads the store afresh.
class InventoryIntelligenceService final
{
public:
    static InventoryIntelligenceService &instance();

    // Ordered by status rank (Out of Stock first, Healthy last), then by name, then by id.
    std::vector<InventoryIntelligenceItem> getInventoryIntelligence();

    // The classification of one product (S stock, M minimum, Q sold in 30 days).
    static InventoryIntelligenceItem classify(std::int64_t productId, const QString &name,
                                              const QString &unit, double stock, double minimum,
                                              double soldIn30Days, double stockValue);
    static int statusRank(const QString &status);

private:
    InventoryIntelligenceService() = default;
};
