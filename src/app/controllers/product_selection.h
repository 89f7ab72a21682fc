#pragma once

#include "models/product_row.h"

#include <QString>

#include <cstdint>
#include <unordered_set>
#include <vector>

// The products ticked in the seller form: each id once, in the order first ticked.
class ProductSelection final
{
public:
    ProductSelection() = default;
    explicit ProductSelection(const std::vector<std::int64_t> &ids);

    bool contains(std::int64_t productId) const { return m_set.contains(productId); }
    void setTicked(std::int64_t productId, bool ticked);
    // Every product given (the active products, whatever the search shows).
    void selectAll(const std::vector<ProductRow> &products);
    void clear();

    int count() const { return static_cast<int>(m_ids.size()); }
    const std::vector<std::int64_t> &ids() const { return m_ids; }

    // Whether the form lists a product for the search text: its name or SKU, lower-cased, contains the
    // lower-cased text; the empty text lists every product.
    static bool matches(const ProductRow &product, const QString &search);

private:
    std::vector<std::int64_t> m_ids;
    std::unordered_set<std::int64_t> m_set;
};
