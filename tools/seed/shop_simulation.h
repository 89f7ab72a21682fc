#pragma once

#include "controllers/payment_controller.h"
#include "database/database_helper.h"
#include "seed_catalogue.h"
#include "store_generator.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <vector>

// The shop the generator simulates, day by day; private to the generator.
namespace shop {

inline double roundTo(double value, double step)
{
    return std::round(value / step) * step;
}

inline double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

inline QString statusOf(double balance, double paid)
{
    if (balance > 0)
        return paid > 0 ? QStringLiteral("Partial") : QStringLiteral("Unpaid");
    return QStringLiteral("Paid");
}

// Picks indexes in proportion to their weights.
class WeightedPick
{
public:
    void add(double weight) { m_sums.push_back((m_sums.empty() ? 0.0 : m_sums.back()) + weight); }
    double total() const { return m_sums.empty() ? 0.0 : m_sums.back(); }
    std::size_t pick(std::mt19937_64 &rng) const
    {
        const double u = std::uniform_real_distribution<double>(0.0, total())(rng);
        const auto it = std::upper_bound(m_sums.begin(), m_sums.end(), u);
        return std::min<std::size_t>(it - m_sums.begin(), m_sums.size() - 1);
    }

private:
    std::vector<double> m_sums;
};

struct ProductPlan
{
    std::int64_t id = 0;
    int category = 0;
    const seed_catalogue::UnitKind *kind = nullptr;
    QString unit;
    std::vector<double> salePacks;
    double purchasePack = 1.0;
    double rate = 0.0; // last purchase rate
    double sellingRate = 0.0;
    double margin = 1.15;
    double meanLineQuantity = 0.0;
    double coverDays = 30.0;
    double safetyDays = 4.0;
    int primarySeller = 0;
    std::vector<int> sellers;
    double stock = 0.0; // kept equal to the store's stock of the product
};

struct BuyerPlan
{
    std::int64_t id = 0; // 0 until the buyer's first day
    int joinDay = 0;
};

struct DuePayment
{
    bool sale = true;
    std::int64_t billId = 0;
    double amount = 0.0;
    double billTotal = 0.0;
};

struct SaleLinePlan
{
    int product = 0;
    double packs = 0.0; // 0 when sold loose
    double perPack = 0.0;
    double quantity = 0.0;
    double rate = 0.0;
};

struct PurchaseLinePlan
{
    int product = 0;
    double packs = 0.0;
    double quantity = 0.0;
    double rate = 0.0;
};

enum class EventKind
{
    Purchase,
    Sale,
    Payment
};

struct Event
{
    qint64 ms = 0;
    EventKind kind = EventKind::Sale;
    int index = 0; // purchase bill, or payment of the day
};

inline constexpr double kMeanLinesPerSale = 3.33;
inline constexpr int kMaxPurchaseLines = 8;
inline const char *const kSaleMethods[] = {"Cash", "UPI", "Bank Transfer", "Cheque", "Credit Card"};
inline constexpr double kSaleMethodWeights[] = {45, 35, 12, 6, 2};
inline const char *const kPurchaseMethods[] = {"Bank Transfer", "Cash", "UPI", "Cheque"};
inline constexpr double kPurchaseMethodWeights[] = {40, 25, 20, 15};

// One history: master data first, then each day's purchases, sales and payments in time order, each
// recorded through the ledger operations inside a transaction per day. The setup and checks live in
// shop_simulation.cpp, the trading in shop_trading.cpp.
class ShopSimulation final
{
public:
    ShopSimulation(const StoreGenerator::Options &options, const StoreGenerator::ProgressCallback &progress);

    QDate firstDay() const { return m_firstDay; }
    QDate lastDay() const { return m_lastDay; }
    const StoreGenerator::Counts &counts() const { return m_counts; }

    void run();

private:
    // Calendar: weekly rhythm, festival season and a growing trade, scaled to the mean asked for.
    void planDays();

    void setTime(const QDate &date, const QTime &time);

    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_rng);
    }
    int uniformInt(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    int poisson(double mean) { return mean <= 0 ? 0 : std::poisson_distribution<int>(mean)(m_rng); }

    template<std::size_t N>
    const char *pickMethod(const char *const (&methods)[N], const double (&weights)[N])
    {
        return methods[std::discrete_distribution<std::size_t>(std::begin(weights),
                                                               std::end(weights))(m_rng)];
    }

    void createCategories();

    void createProducts();

    static double meanLineQuantity(const ProductPlan &plan);

    static double meanPacks(double pack) { return pack >= 25 ? 1.6 : 3.0; }

    void createSellers();

    void planBuyers();

    void createBuyersJoining(int day);

    // Expected quantity of a product sold per day around `day`.
    double demand(const ProductPlan &plan, int productIndex, int day) const;

    double reorderPoint(const ProductPlan &plan, int productIndex, int day) const;

    double orderQuantity(const ProductPlan &plan, int productIndex, int day) const;

    void runDay(int day, const QDate &date);

    qint64 timeOn(const QDate &date, int fromMinute, int toMinute);

    // The morning's orders: products at their reorder point, grouped by the seller that delivers them,
    // topped up with that seller's other goods that are running low.
    std::vector<std::pair<int, std::vector<int>>> planPurchases(int day);

    void recordPurchase(int day, int seller, const std::vector<int> &productIndexes);

    // The seller's bill said one pack more or less, or another rate, than was typed.
    void correctPurchaseLine(std::int64_t purchaseId, const std::vector<PurchaseLinePlan> &plans);

    std::optional<SaleLinePlan> planSaleLine(int product, bool regular);

    void recordSale();

    // The buyer took a pack more or less than billed, or the rate was agreed again.
    void correctSaleLine(std::int64_t saleId, const std::vector<SaleLinePlan> &plans);

    // Later payments of what a bill still owes: one to three instalments, some never completed.
    void schedulePayments(bool sale, std::int64_t billId, double neverPaid, int fromDays, int toDays);

    void recordPayment(const DuePayment &due);

    // The stock the plan kept must be the store's, or the plan was wrong about what could be sold.
    void checkStock();

    const StoreGenerator::Options m_options;
    const StoreGenerator::ProgressCallback &m_progress;
    DatabaseHelper &m_db = DatabaseHelper::instance();
    PaymentController m_payments;
    std::mt19937_64 m_rng;
    QDate m_firstDay;
    QDate m_lastDay;
    int m_days = 0;
    std::vector<double> m_dayFactor;
    QDateTime m_now;
    qint64 m_lastMs = 0;

    std::vector<std::int64_t> m_categoryIds;
    std::vector<ProductPlan> m_products;
    std::vector<double> m_productWeights;
    WeightedPick m_productPick;
    double m_weightTotal = 0.0;
    std::vector<std::int64_t> m_sellerIds;
    std::vector<std::vector<int>> m_sellerProducts; // products each seller delivers first
    std::vector<BuyerPlan> m_buyers;
    WeightedPick m_buyerPick;
    std::int64_t m_walkIn = 1;
    std::map<QDate, std::vector<DuePayment>> m_due;
    StoreGenerator::Counts m_counts;
};

} // namespace shop
