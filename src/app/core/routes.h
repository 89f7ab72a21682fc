#pragma once

#include <QString>

#include <cstdint>

// The route names screens, the dashboard, the copilot and the risk list navigate by.
namespace routes {

inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString sellers = QStringLiteral("/sellers");
inline const QString sellerDetails = QStringLiteral("/seller_details");
inline const QString buyers = QStringLiteral("/buyers");
inline const QString buyerDetails = QStringLiteral("/buyer_details");
inline const QString products = QStringLiteral("/products");
inline const QString purchases = QStringLiteral("/purchases");
inline const QString newPurchase = QStringLiteral("/new_purchase");
inline const QString stock = QStringLiteral("/stock");
inline const QString sales = QStringLiteral("/sales");
inline const QString newSale = QStringLiteral("/new_sale");
inline const QString payments = QStringLiteral("/payments");
inline const QString reports = QStringLiteral("/reports");
inline const QString settings = QStringLiteral("/settings");
inline const QString print = QStringLiteral("/print");
inline const QString aiCopilot = QStringLiteral("/ai_copilot");
inline const QString aiInventory = QStringLiteral("/ai_inventory");
inline const QString aiFinance = QStringLiteral("/ai_finance");
inline const QString aiInvoice = QStringLiteral("/ai_invoice");
inline const QString aiForecast = QStringLiteral("/ai_forecast");
inline const QString aiRisks = QStringLiteral("/ai_risks");

// Every AI screen's route starts with this.
inline const QString aiPrefix = QStringLiteral("/ai_");

// "/buyer_details:" or "/seller_details:" followed by the decimal id.
inline QString buyerDetailsOf(std::int64_t id)
{
    return buyerDetails + QLatin1Char(':') + QString::number(id);
}
inline QString sellerDetailsOf(std::int64_t id)
{
    return sellerDetails + QLatin1Char(':') + QString::number(id);
}

// A details route with or without its id ("/buyer_details", "/buyer_details:12").
inline bool isBuyerDetails(const QString &route)
{
    return route == buyerDetails || route.startsWith(buyerDetails + QLatin1Char(':'));
}
inline bool isSellerDetails(const QString &route)
{
    return route == sellerDetails || route.startsWith(sellerDetails + QLatin1Char(':'));
}

} // namespace routes
