#pragma once

#include <QString>

#include <random>
#include <span>

// Names and trade figures the generator draws a shop's catalogue, buyers and sellers from.
namespace seed_catalogue {

// How a kind of goods is counted, sold and bought.
struct UnitKind
{
    const char *unit;      // product unit: "kg", "ltr", "pcs" or "bag"
    double looseStep;      // smallest quantity sold loose
    double meanLooseSteps; // a loose line's mean quantity, in steps
    double packShare;      // share of sale lines sold in whole packs
};

struct Category
{
    const char *name;
    const char *code;        // SKU part
    const char *sellerTrade; // what a seller of these goods calls itself
    int unitKind;            // index into unitKinds()
    double minRate;          // purchase rate per unit at the start of the history
    double maxRate;
    double salePacks[3]; // pack sizes sold (0 when sold loose only)
    double purchasePack; // pack a seller delivers in
};

struct Item
{
    const char *name;
    int category;
};

std::span<const UnitKind> unitKinds();
std::span<const Category> categories();
std::span<const Item> items();
std::span<const char *const> brands();
std::span<const char *const> grades();

QString buyerName(std::mt19937_64 &rng, int index);
QString sellerName(std::mt19937_64 &rng, const Category &category, int index);
QString town(std::mt19937_64 &rng);
QString phoneNumber(std::mt19937_64 &rng);
QString gstNumber(std::mt19937_64 &rng, int stateCode);

} // namespace seed_catalogue
