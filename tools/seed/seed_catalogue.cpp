/*
 * Fixed tables of units, categories, item names, brands, grades and name parts, handed out as
 * spans, plus functions that draw buyer and seller names, towns, phone numbers and GST-style
 * numbers from them. Every draw uses the caller's mt19937_64, so the same seed and the same order
 * of calls give the same text. Items refer to categories by index, and categories refer to unit
 * kinds by index. Reordering any table therefore changes what those indexes point at.
 */
#include "seed_catalogue.h"

namespace seed_catalogue {

namespace {

// clang-format off
// kg in bulk, kg of dear goods, ltr, pcs, bag
constexpr UnitKind kUnitKinds[] = {
    {"kg", 0.5, 12.0, 0.35},
    {"kg", 0.25, 6.0, 0.3},
    {"ltr", 1.0, 4.0, 0.4},
    {"pcs", 1.0, 12.0, 0.5},
    {"bag", 1.0, 3.0, 0.0},
};

// Fields in Category order: name, SKU code, seller trade, unit-kind index, lowest and highest
// purchase rate, up to three sale pack sizes (0 leaves a slot unused) and the purchase pack. For
// example, Spices use unit kind 1, rates of 120 to 900, and sale packs of 1 and 5. Feed &
// Fertiliser has no sale packs, so it is sold loose by the bag only.
constexpr Category kCategories[] = {
    {"Rice & Grains", "GRN", "Rice Mill", 0, 22, 110, {25, 30, 50}, 50},
    {"Pulses", "PUL", "Dal Mill", 0, 60, 160, {25, 50, 0}, 50},
    {"Flour & Rava", "FLR", "Flour Mill", 0, 28, 70, {10, 25, 50}, 50},
    {"Sugar & Jaggery", "SUG", "Sugar Traders", 0, 38, 70, {25, 50, 0}, 50},
    {"Spices", "SPC", "Spice Traders", 1, 120, 900, {1, 5, 0}, 25},
    {"Dry Fruits", "DRY", "Dry Fruit Merchants", 1, 350, 1400, {1, 5, 10}, 10},
    {"Edible Oils", "OIL", "Oil Mills", 2, 95, 260, {5, 15, 0}, 15},
    {"Ghee & Vanaspati", "GHE", "Dairy Products", 2, 120, 650, {1, 5, 15}, 15},
    {"Tea & Coffee", "TEA", "Tea Company", 1, 180, 800, {1, 5, 0}, 10},
    {"Household", "HHD", "Distributors", 3, 8, 250, {12, 24, 48}, 48},
    {"Packaged Foods", "PKD", "Wholesale Agency", 3, 10, 120, {12, 24, 0}, 48},
    {"Feed & Fertiliser", "AGR", "Agri Inputs", 4, 350, 1800, {0, 0, 0}, 1},
};

// The number after each name is an index into kCategories. Entries are grouped by category, from 0
// to 11 in order.
constexpr Item kItems[] = {
    {"Basmati Rice", 0}, {"Sona Masoori Rice", 0}, {"Kolam Rice", 0}, {"Ponni Rice", 0}, {"Idli Rice", 0},
    {"Brown Rice", 0}, {"Broken Rice", 0}, {"Wheat", 0}, {"Jowar", 0}, {"Bajra", 0}, {"Ragi", 0},
    {"Maize", 0}, {"Poha", 0}, {"Barnyard Millet", 0}, {"Foxtail Millet", 0},
    {"Toor Dal", 1}, {"Moong Dal", 1}, {"Urad Dal", 1}, {"Chana Dal", 1}, {"Masoor Dal", 1}, {"Rajma", 1},
    {"Kabuli Chana", 1}, {"Kala Chana", 1}, {"Green Moong", 1}, {"Whole Urad", 1}, {"Matar", 1},
    {"Lobia", 1}, {"Moth Beans", 1}, {"Horse Gram", 1},
    {"Chakki Atta", 2}, {"Maida", 2}, {"Besan", 2}, {"Rice Flour", 2}, {"Ragi Flour", 2},
    {"Bombay Rava", 2}, {"Idli Rava", 2}, {"Bajra Flour", 2},
    {"Sugar", 3}, {"Jaggery", 3}, {"Jaggery Powder", 3}, {"Khandsari Sugar", 3}, {"Mishri", 3},
    {"Palm Jaggery", 3},
    {"Turmeric Powder", 4}, {"Red Chilli Powder", 4}, {"Coriander Powder", 4}, {"Cumin Seeds", 4},
    {"Mustard Seeds", 4}, {"Fenugreek Seeds", 4}, {"Black Pepper", 4}, {"Cardamom", 4}, {"Cloves", 4},
    {"Cinnamon", 4}, {"Garam Masala", 4}, {"Hing", 4}, {"Ajwain", 4}, {"Fennel Seeds", 4},
    {"Dry Ginger", 4}, {"Kashmiri Chilli", 4}, {"Tamarind", 4}, {"Poppy Seeds", 4},
    {"Cashew", 5}, {"Almonds", 5}, {"Raisins", 5}, {"Pistachio", 5}, {"Walnut Kernels", 5}, {"Dates", 5},
    {"Makhana", 5}, {"Dry Coconut", 5}, {"Dried Figs", 5},
    {"Groundnut Oil", 6}, {"Mustard Oil", 6}, {"Sunflower Oil", 6}, {"Coconut Oil", 6}, {"Sesame Oil", 6},
    {"Rice Bran Oil", 6}, {"Palm Oil", 6}, {"Soybean Oil", 6}, {"Castor Oil", 6}, {"Cottonseed Oil", 6},
    {"Cow Ghee", 7}, {"Buffalo Ghee", 7}, {"Vanaspati", 7}, {"Desi Ghee", 7},
    {"Assam Tea", 8}, {"CTC Tea Dust", 8}, {"Darjeeling Tea", 8}, {"Filter Coffee Powder", 8},
    {"Coffee Beans", 8}, {"Green Tea", 8},
    {"Bath Soap", 9}, {"Detergent Bar", 9}, {"Detergent Powder", 9}, {"Dishwash Bar", 9}, {"Toothpaste", 9},
    {"Agarbatti", 9}, {"Matchbox Bundle", 9}, {"Candles", 9}, {"Phenyl", 9}, {"Floor Cleaner", 9},
    {"Hair Oil", 9}, {"Shampoo Sachets", 9}, {"Camphor", 9}, {"Broom", 9},
    {"Glucose Biscuits", 10}, {"Cream Biscuits", 10}, {"Iodised Salt", 10}, {"Rock Salt", 10},
    {"Instant Noodles", 10}, {"Papad", 10}, {"Mango Pickle", 10}, {"Vermicelli", 10},
    {"Tomato Ketchup", 10}, {"Baking Soda", 10}, {"Custard Powder", 10},
    {"Cattle Feed", 11}, {"Poultry Feed", 11}, {"Cotton Seed Cake", 11}, {"Groundnut Cake", 11},
    {"Wheat Bran", 11}, {"Rice Bran", 11}, {"Urea", 11}, {"DAP Fertiliser", 11}, {"Potash", 11},
    {"Gypsum", 11}, {"Organic Manure", 11}, {"Mineral Mixture", 11},
};

constexpr const char *kBrands[] = {
    "Annapurna", "Krishna", "Lakshmi", "Shree Ganesh", "Balaji", "Sai", "Gayatri", "Navratna",
    "Suraj", "Kisan", "Amrit", "Sagar", "Vijay", "Ganga", "Tirupati", "Kaveri",
    "Indus", "Nandi", "Maharaja", "Sahyadri", "Mysore", "Deccan", "Malabar", "Rajdhani",
};

// Three of the twelve entries are empty. Since pick is uniform, about a quarter of products get no
// grade word.
constexpr const char *kGrades[] = {
    "", "", "", "Premium", "Select", "Gold", "Classic", "Super", "Special", "No. 1", "Regular", "Extra",
};

// Used only for buyers whose index leaves 0 when divided by 4.
constexpr const char *kFirstNames[] = {
    "Ramesh", "Suresh", "Mahesh", "Anil", "Sunil", "Rajesh", "Mukesh", "Vijay", "Sanjay", "Ajay",
    "Priya", "Lakshmi", "Meena", "Kavita", "Sunita", "Anita", "Geeta", "Rekha", "Pooja", "Divya",
    "Arjun", "Karthik", "Venkat", "Srinivas", "Ravi", "Mohan", "Gopal", "Harish", "Naveen", "Prakash",
    "Imran", "Salim", "Farhan", "Joseph", "Thomas", "Gurpreet", "Harjeet", "Deepak", "Manoj", "Ashok",
};

constexpr const char *kSurnames[] = {
    "Sharma", "Verma", "Gupta", "Agarwal", "Patel", "Shah", "Mehta", "Reddy", "Naidu", "Rao",
    "Iyer", "Iyengar", "Nair", "Menon", "Pillai", "Singh", "Yadav", "Jain", "Desai", "Kulkarni",
    "Joshi", "Patil", "Chauhan", "Mishra", "Pandey", "Khan", "Das", "Bose", "Sen", "Kumar",
};

constexpr const char *kShopKinds[] = {
    "Kirana Store", "General Stores", "Provisions", "Traders", "Super Market", "Mess", "Hotel",
    "Sweets", "Bakery", "Caterers", "Departmental Store", "Tiffin Centre", "Dairy", "Enterprises",
};

// Always used after "Sri " in buyer and seller names.
constexpr const char *kDeities[] = {
    "Balaji", "Ganesh", "Lakshmi", "Venkateswara", "Sai", "Durga", "Murugan", "Hanuman", "Krishna", "Ram",
};

constexpr const char *kTowns[] = {
    "Pune", "Nashik", "Kolhapur", "Nagpur", "Indore", "Bhopal", "Jaipur", "Ajmer", "Surat", "Vadodara",
    "Rajkot", "Coimbatore", "Madurai", "Salem", "Mysuru", "Hubballi", "Belagavi", "Vijayawada",
    "Guntur", "Warangal", "Nellore", "Kochi", "Thrissur", "Ludhiana", "Patiala", "Kanpur", "Lucknow",
    "Varanasi", "Patna", "Ranchi",
};
// clang-format on

template<typename T, std::size_t N> const T &pick(std::mt19937_64 &rng, const T (&values)[N])
{
    // Uniform over every entry, with both bounds inclusive (0 to N-1). N comes from the array
    // type, so this accepts only real arrays, not pointers.
    return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

QString latin(const char *text)
{
    // The tables hold plain ASCII text, which Latin-1 decodes unchanged.
    return QString::fromLatin1(text);
}

} // namespace

// Each span views a static constexpr array, so it stays valid for the whole run.
std::span<const UnitKind> unitKinds()
{
    return kUnitKinds;
}

std::span<const Category> categories()
{
    return kCategories;
}

std::span<const Item> items()
{
    return kItems;
}

std::span<const char *const> brands()
{
    return kBrands;
}

std::span<const char *const> grades()
{
    return kGrades;
}

// Chooses the pattern by index % 4: 0 gives a first name and surname, 1 gives "Sri", a deity and a
// shop kind, 2 and 3 give a surname and a shop kind. Index 5, for example, gives "Sri …". Each
// case draws exactly two values.
QString buyerName(std::mt19937_64 &rng, int index)
{
    switch (index % 4) {
    case 0:
        return latin(pick(rng, kFirstNames)) + QLatin1Char(' ') + latin(pick(rng, kSurnames));
    case 1:
        return QStringLiteral("Sri ") + latin(pick(rng, kDeities)) + QLatin1Char(' ') +
               latin(pick(rng, kShopKinds));
    default:
        return latin(pick(rng, kSurnames)) + QLatin1Char(' ') + latin(pick(rng, kShopKinds));
    }
}

// Indexes 0, 3, 6 and so on get a "Sri" deity owner, the rest a surname. The category's trade word
// is appended. Two sellers can end up with the same name.
QString sellerName(std::mt19937_64 &rng, const Category &category, int index)
{
    const QString owner =
        index % 3 == 0 ? QStringLiteral("Sri ") + latin(pick(rng, kDeities)) : latin(pick(rng, kSurnames));
    return owner + QLatin1Char(' ') + latin(category.sellerTrade);
}

QString town(std::mt19937_64 &rng)
{
    return latin(pick(rng, kTowns));
}

// Ten digits: a first digit from 6 to 9, then nine digits from 0 to 9.
QString phoneNumber(std::mt19937_64 &rng)
{
    QString phone = QString::number(std::uniform_int_distribution<int>(6, 9)(rng));
    for (int i = 0; i < 9; ++i)
        phone += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(rng));
    return phone;
}

// Fifteen characters: the state code padded to two digits (7 becomes "07"), five letters, four
// digits, one letter, the fixed "1Z", and one digit.
QString gstNumber(std::mt19937_64 &rng, int stateCode)
{
    auto letter = [&] { return QChar(u'A' + std::uniform_int_distribution<int>(0, 25)(rng)); };
    auto digit = [&] { return QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(rng)); };
    QString gst = QStringLiteral("%1").arg(stateCode, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 5; ++i)
        gst += letter();
    for (int i = 0; i < 4; ++i)
        gst += digit();
    gst += letter();
    gst += QStringLiteral("1Z");
    gst += digit();
    return gst;
}

} // namespace seed_catalogue
