#pragma once

#include "services/ai/insights/inventory_intelligence_service.h"
#include "views/ai/ai_screen_parts.h"

#include "components/list_table_model.h"

#include <QList>

#include <optional>

class DataTableWrapper;
class QButtonGroup;
class QLabel;
class QVBoxLayout;
class StatCard;

// "/ai_inventory": every active product's stock diagnosis in one model/view table (the view paints only
// the rows on screen), filtered by status, with the selected item's reorder formula beside it.
class InventoryIntelligenceScreen final : public ai_parts::AnalysisFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InventoryIntelligenceScreen)

public:
    using Model = VectorTableModel<InventoryIntelligenceItem>;

    explicit InventoryIntelligenceScreen(Navigate onNavigate = {}, QWidget *parent = nullptr);

    Model *model() const { return m_model; }
    DataTableWrapper *table() const { return m_table; }
    // "All Products", "Low Stock", "Out of Stock" or "Slow Moving".
    void setFilter(const QString &filter);
    const std::optional<InventoryIntelligenceItem> &selected() const { return m_selected; }
    void selectRow(int row);

protected:
    void load() override;

private:
    void showDetails();

    QList<StatCard *> m_tiles;
    Model *m_model;
    DataTableWrapper *m_table;
    QButtonGroup *m_chips;
    QWidget *m_details;
    QVBoxLayout *m_detailsColumn;
    std::optional<InventoryIntelligenceItem> m_selected;
};
