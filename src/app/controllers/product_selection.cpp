/*
 * Holds the ticked ids twice, in a vector for tick order and a hash set for lookup; setTicked
 * keeps the two in step.
 */
#include "controllers/product_selection.h"

#include <algorithm>

ProductSelection::ProductSelection(const std::vector<std::int64_t> &ids)
{
    for (const std::int64_t id : ids)
        setTicked(id, true);
}

void ProductSelection::setTicked(std::int64_t productId, bool ticked)
{
    if (ticked) {
        // A repeat tick fails the insert, so the id keeps its first place in the order.
        if (m_set.insert(productId).second)
            m_ids.push_back(productId);
    } else if (m_set.erase(productId) > 0) {
        // The set held the id, so the vector holds it too and find never returns end here.
        m_ids.erase(std::find(m_ids.begin(), m_ids.end(), productId));
    }
}

void ProductSelection::selectAll(const std::vector<ProductRow> &products)
{
    for (const ProductRow &product : products)
        setTicked(product.id, true);
}

void ProductSelection::clear()
{
    m_ids.clear();
    m_set.clear();
}

bool ProductSelection::matches(const ProductRow &product, const QString &search)
{
    const QString text = search.toLower();
    return product.name.toLower().contains(text) || product.sku.toLower().contains(text);
}
