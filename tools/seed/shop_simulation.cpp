#include "shop_simulation.h"

#include "format/date_time_text.h"
#include "models/model_parsing.h"

#include <QSet>

#include <stdexcept>

namespace shop {

namespace cat = seed_catalogue;

ShopSimulation::ShopSimulation(const StoreGenerator::Options &options,
                               const StoreGenerator::ProgressCallback &progress)
    : m_options(options)
    , m_progress(progress)
    , m_rng(options.seed)
{
    // The history ends yesterday unless a last day is given.
    m_lastDay = options.lastDay.isValid() ? options.lastDay : QDate::currentDate().addDays(-1);
    // Goes back the given number of months and then forward one day, so the last day itself is
    // included. A last day of 31 December with 12 months gives a first day of 1 January of the
    // same year. A month count below 1 counts as 1.
    m_firstDay = m_lastDay.addMonths(-std::max(1, options.months)).addDays(1);
    // Counts both ends, so the example above gives 365 days, or 366 in a leap year.
    m_days = static_cast<int>(m_firstDay.daysTo(m_lastDay)) + 1;
}

// Runs the whole simulation. Each day commits separately, and progress is reported after each
// commit.
void ShopSimulation::run()
{
    // Every row, the store's own seed rows included, is dated in the history.
    setClockForTesting([this] { return ClockReading{m_now, 0}; });
    // Activity starts at 07:00 on the first day.
    setTime(m_firstDay, QTime(7, 0));
    SqliteConnection &connection = m_db.database();
    if (m_options.fastWrites) {
        // Used only with fast writes. A negative cache_size counts KiB, so -262144 means 256 MiB.
        connection.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        connection.execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        connection.execute(QStringLiteral("PRAGMA cache_size = -262144"));
    }
    planDays();
    createCategories();
    createProducts();
    createSellers();
    planBuyers();
    for (int day = 0; day < m_days; ++day) {
        const QDate date = m_firstDay.addDays(day);
        // One transaction per day. The progress call passes day + 1, so the last report has
        // dayIndex == days, which main treats as finished.
        m_db.transaction([&](Executor &) { runDay(day, date); });
        if (m_progress)
            m_progress({date, day + 1, m_days, m_counts});
    }
    // Runs after the last day, comparing every product's stock in the store with the stock the
    // plan tracked.
    checkStock();
}

// Gives each day a weight for sales. Sunday is 0.55 and Saturday 1.15. October and November are
// raised 25%, March 10%, and July and August lowered 10%. A linear trend runs from -growth/2 to
// +growth/2 across the history.
void ShopSimulation::planDays()
{
    const double years = m_days / 365.25;
    // Growth is 8% a year, capped at 40%. Two years give 0.16, so the trend runs from ×0.92 on the
    // first day to ×1.08 on the last.
    const double growth = std::min(0.4, 0.08 * years);
    double sum = 0.0;
    for (int day = 0; day < m_days; ++day) {
        const QDate date = m_firstDay.addDays(day);
        double factor = 1.0;
        if (date.dayOfWeek() == 7)
            factor = 0.55;
        else if (date.dayOfWeek() == 6)
            factor = 1.15;
        const int month = date.month();
        if (month == 10 || month == 11)
            factor *= 1.25;
        else if (month == 3)
            factor *= 1.1;
        else if (month == 7 || month == 8)
            factor *= 0.9;
        // max(1, …) keeps a one-day history from dividing by zero.
        factor *= 1.0 + growth * (static_cast<double>(day) / std::max(1, m_days - 1) - 0.5);
        m_dayFactor.push_back(factor);
        sum += factor;
    }
    // Rescales the weights so their mean is exactly 1, which keeps the sales-per-day option the
    // average over the whole history.
    for (double &factor : m_dayFactor)
        factor *= m_days / sum;
}

// Keeps the clock strictly increasing. A requested time that is not later than the last one
// becomes the last time plus 1 ms, so no two recorded times are equal.
void ShopSimulation::setTime(const QDate &date, const QTime &time)
{
    qint64 ms = QDateTime(date, time).toMSecsSinceEpoch();
    ms = std::max(ms, m_lastMs + 1);
    m_lastMs = ms;
    m_now = QDateTime::fromMSecsSinceEpoch(ms);
}

// Ids are stored in table order, so an item's category index also indexes m_categoryIds.
void ShopSimulation::createCategories()
{
    const QString now = nowIsoText();
    for (const cat::Category &category : cat::categories()) {
        m_categoryIds.push_back(m_db.insert(QStringLiteral("categories"),
                                            {{QStringLiteral("name"), QString::fromLatin1(category.name)},
                                             {QStringLiteral("description"), std::monostate{}},
                                             {QStringLiteral("is_active"), std::int64_t{1}},
                                             {QStringLiteral("created_at"), now},
                                             {QStringLiteral("updated_at"), now}}));
    }
}

// Draws a unique name for each product, derives its rates, pack sizes and stocking days from its
// category, and records a popularity weight. It then creates the product row and keeps the plan at
// the same index as the product.
void ShopSimulation::createProducts()
{
    const auto items = cat::items();
    const auto brands = cat::brands();
    const auto grades = cat::grades();
    QSet<QString> names;
    std::vector<int> ranks(m_options.products);
    for (int i = 0; i < m_options.products; ++i)
        ranks[i] = i;
    // A shuffled permutation of 0 to products-1, used as popularity ranks, so the most popular
    // products are spread at random through the catalogue.
    std::shuffle(ranks.begin(), ranks.end(), m_rng);

    m_db.transaction([&](Executor &) {
        for (int i = 0; i < m_options.products; ++i) {
            const cat::Item *item = nullptr;
            QString name;
            // Tries brand, item and optional grade. If that name is taken it tries the same name
            // with the product's number appended, and draws afresh only if that is taken as well.
            for (int attempt = 0; attempt < 1000; ++attempt) {
                item = &items[uniformInt(0, static_cast<int>(items.size()) - 1)];
                const QString grade =
                    QString::fromLatin1(grades[uniformInt(0, static_cast<int>(grades.size()) - 1)]);
                name = QString::fromLatin1(brands[uniformInt(0, static_cast<int>(brands.size()) - 1)]) +
                       QLatin1Char(' ') + QString::fromLatin1(item->name);
                if (!grade.isEmpty())
                    name += QLatin1Char(' ') + grade;
                if (!names.contains(name))
                    break;
                name += QStringLiteral(" %1").arg(i + 1); // a catalogue larger than the names
                if (!names.contains(name))
                    break;
            }
            names.insert(name);
            const cat::Category &category = cat::categories()[item->category];
            ProductPlan plan;
            plan.category = item->category;
            plan.kind = &cat::unitKinds()[category.unitKind];
            plan.unit = QString::fromLatin1(plan.kind->unit);
            for (double pack : category.salePacks) {
                if (pack > 0)
                    plan.salePacks.push_back(pack);
            }
            plan.purchasePack = category.purchasePack;
            // Drawn uniformly on a log scale between the category's lowest and highest rates, so
            // low and high rates are equally likely per ratio. For example, Spices are as likely
            // to fall between 120 and 240 as between 450 and 900.
            plan.rate =
                roundTo(std::exp(uniform(std::log(category.minRate), std::log(category.maxRate))), 0.25);
            plan.margin = uniform(1.08, 1.25);
            plan.sellingRate = roundTo(plan.rate * plan.margin, 0.5);
            plan.coverDays = uniform(10.0, 32.0);
            plan.safetyDays = uniform(3.0, 6.0);
            plan.meanLineQuantity = meanLineQuantity(plan);
            // Rank 0 weighs 1/10^0.9 ≈ 0.126 and rank 990 weighs 1/1000^0.9 ≈ 0.002, about 63
            // times less.
            const double weight = 1.0 / std::pow(ranks[i] + 10.0, 0.9);
            m_productPick.add(weight);
            m_productWeights.push_back(weight);

            ProductModel product;
            // The category code plus 10001 + i, so the first product in Spices would be
            // "SKU-SPC-10001". Numbers are unique because i is.
            product.sku = QStringLiteral("SKU-%1-%2").arg(QString::fromLatin1(category.code)).arg(10001 + i);
            product.name = name;
            product.categoryId = m_categoryIds[item->category];
            product.unit = plan.unit;
            product.defaultSellingPrice = plan.sellingRate;
            // Twice a typical line's quantity, and never less than one loose step.
            product.minimumStockLevel =
                std::max(plan.kind->looseStep, roundTo(plan.meanLineQuantity * 2, plan.kind->looseStep));
            if (!plan.salePacks.empty())
                product.description =
                    QStringLiteral("Bought in packs of %1 %2").arg(plan.purchasePack).arg(plan.unit);
            plan.id = *m_db.createProduct(product).id;
            m_products.push_back(std::move(plan));
        }
    });
    // Read by demand(). It is valid only once every product has been added.
    m_weightTotal = m_productPick.total();
}

// The expected quantity on one sale line. A loose line is the step times the mean number of steps,
// so bulk kg gives 0.5 × 12 = 6 kg. With packs, the pack average is mixed with the loose figure by
// packShare. Feed has no packs, so it gives 1 × 3 = 3 bags.
double ShopSimulation::meanLineQuantity(const ProductPlan &plan)
{
    const double loose = plan.kind->looseStep * plan.kind->meanLooseSteps;
    if (plan.salePacks.empty())
        return loose;
    double packed = 0.0;
    for (double pack : plan.salePacks)
        packed += pack * meanPacks(pack);
    packed /= plan.salePacks.size();
    return plan.kind->packShare * packed + (1.0 - plan.kind->packShare) * loose;
}

void ShopSimulation::createSellers()
{
    // Defaults to a sixteenth of the products and at least 3, so 2000 products give 125. Rounding
    // and the one-seller minimum per category can make the real total differ.
    const int sellerCount = m_options.sellers > 0 ? m_options.sellers : std::max(3, m_options.products / 16);
    const auto categories = cat::categories();
    // Every category gets sellers in proportion to its products, at least one.
    std::vector<std::vector<int>> productsOf(categories.size());
    for (int i = 0; i < static_cast<int>(m_products.size()); ++i)
        productsOf[m_products[i].category].push_back(i);
    std::vector<std::vector<int>> sellersOf(categories.size());
    std::vector<int> sellerCategory;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        if (productsOf[c].empty())
            continue;
        // The category's share of the sellers, rounded. A category with 10% of the products and
        // 125 sellers gets lround(12.5) = 13.
        const int share = std::max<int>(
            1, static_cast<int>(std::lround(sellerCount * double(productsOf[c].size()) / m_products.size())));
        for (int s = 0; s < share; ++s) {
            sellersOf[c].push_back(static_cast<int>(sellerCategory.size()));
            sellerCategory.push_back(static_cast<int>(c));
        }
    }
    std::vector<std::vector<std::int64_t>> supplied(sellerCategory.size());
    for (std::size_t c = 0; c < categories.size(); ++c) {
        for (int p : productsOf[c]) {
            ProductPlan &plan = m_products[p];
            const std::vector<int> &candidates = sellersOf[c];
            // The primary seller is uniform among the category's sellers. Up to two extra distinct
            // sellers may follow, and a repeated draw simply uses up one attempt.
            plan.primarySeller = candidates[uniformInt(0, static_cast<int>(candidates.size()) - 1)];
            plan.sellers.push_back(plan.primarySeller);
            for (int extra = uniformInt(0, 2); extra > 0 && candidates.size() > plan.sellers.size();
                 --extra) {
                const int other = candidates[uniformInt(0, static_cast<int>(candidates.size()) - 1)];
                if (std::find(plan.sellers.begin(), plan.sellers.end(), other) == plan.sellers.end())
                    plan.sellers.push_back(other);
            }
            for (int s : plan.sellers)
                supplied[s].push_back(plan.id);
        }
    }
    // Holds product indexes, not ids, grouped by primary seller only. The supplied lists hold ids
    // and include every seller of the product.
    m_sellerProducts.assign(sellerCategory.size(), {});
    for (int p = 0; p < static_cast<int>(m_products.size()); ++p)
        m_sellerProducts[m_products[p].primarySeller].push_back(p);

    QSet<QString> names;
    for (std::size_t s = 0; s < sellerCategory.size(); ++s) {
        VendorModel vendor;
        vendor.name = cat::sellerName(m_rng, categories[sellerCategory[s]], static_cast<int>(s));
        // A repeated name gets a town appended once. The result is not checked again.
        if (names.contains(vendor.name))
            vendor.name += QStringLiteral(", ") + cat::town(m_rng);
        names.insert(vendor.name);
        vendor.phone = cat::phoneNumber(m_rng);
        vendor.address = cat::town(m_rng);
        if (chance(0.7))
            vendor.gstNumber = cat::gstNumber(m_rng, uniformInt(1, 36));
        if (chance(0.3))
            vendor.email = QStringLiteral("orders%1@example.in").arg(s + 1);
        // Seller ids are stored in the same index order as sellerCategory.
        m_sellerIds.push_back(*m_db.createVendorWithProducts(vendor, supplied[s]).id);
    }
}

void ShopSimulation::planBuyers()
{
    // Defaults to three quarters of the products and at least 10, so 2000 products give 1500.
    const int count = m_options.buyers > 0 ? m_options.buyers : std::max(10, m_options.products * 3 / 4);
    // The lowest customer id is taken before any buyer is created, so it refers to a row the store
    // already holds.
    m_walkIn =
        asInt(m_db.rawQuery(QStringLiteral("SELECT MIN(id) AS id FROM customers")).front().value(u"id"));
    for (int i = 0; i < count; ++i) {
        BuyerPlan buyer;
        // 40% of buyers exist from the first day. The rest join on a uniformly drawn day.
        buyer.joinDay = chance(0.4) ? 0 : uniformInt(0, m_days - 1);
        m_buyers.push_back(buyer);
        // Weights fall with index, 1/(i+8)^0.9, and are not shuffled, so lower-numbered buyers buy
        // more often.
        m_buyerPick.add(1.0 / std::pow(i + 8.0, 0.9));
    }
}

// Scans every plan and creates the buyers whose join day is this day. The plan index fixes both
// the name pattern and whether the buyer is a business.
void ShopSimulation::createBuyersJoining(int day)
{
    for (int i = 0; i < static_cast<int>(m_buyers.size()); ++i) {
        if (m_buyers[i].joinDay != day)
            continue;
        // Matches buyerName: index % 4 == 0 is the personal-name pattern. Only business buyers can
        // get a GST number.
        const bool business = i % 4 != 0;
        CustomerModel buyer;
        buyer.name = cat::buyerName(m_rng, i);
        if (chance(0.85))
            buyer.phone = cat::phoneNumber(m_rng);
        buyer.address = cat::town(m_rng);
        if (business && chance(0.4))
            buyer.gstNumber = cat::gstNumber(m_rng, uniformInt(1, 36));
        if (chance(0.1))
            buyer.email = QStringLiteral("buyer%1@example.in").arg(i + 1);
        m_buyers[i].id = *m_db.createCustomer(buyer).id;
    }
}

// Expected quantity of the product sold on a day: the day's sale lines times the product's share
// of all popularity weight times its mean line quantity.
double ShopSimulation::demand(const ProductPlan &plan, int productIndex, int day) const
{
    const double lines = m_options.salesPerDay * m_dayFactor[day] * kMeanLinesPerSale;
    return lines * (m_productWeights[productIndex] / m_weightTotal) * plan.meanLineQuantity;
}

double ShopSimulation::reorderPoint(const ProductPlan &plan, int productIndex, int day) const
{
    // Safety days of demand, but never less than two typical lines.
    return std::max(demand(plan, productIndex, day) * plan.safetyDays, 2.0 * plan.meanLineQuantity);
}

double ShopSimulation::orderQuantity(const ProductPlan &plan, int productIndex, int day) const
{
    const double wanted = demand(plan, productIndex, day) * plan.coverDays + plan.meanLineQuantity;
    // Cover days of demand plus one line, rounded up to whole purchase packs, with at least one
    // pack. A wanted quantity of 130 with packs of 50 gives ceil(2.6) = 3, that is 150.
    return std::max(1.0, std::ceil(wanted / plan.purchasePack)) * plan.purchasePack;
}

void ShopSimulation::checkStock()
{
    for (const ProductPlan &plan : m_products) {
        const double stored = m_db.getAvailableStockQuantity(plan.id);
        // Exact comparison of the stored stock with the planned stock. A mismatch throws, and main
        // reports it and exits with status 1.
        if (stored != plan.stock)
            throw std::runtime_error(
                QStringLiteral("Stock of product %1 is %2 in the store but %3 in the plan")
                    .arg(plan.id)
                    .arg(stored)
                    .arg(plan.stock)
                    .toStdString());
    }
}

} // namespace shop
