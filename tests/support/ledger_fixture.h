#pragma once

#include "database/database_helper.h"
#include "support/store_printers.h"
#include "support/temp_store.h"

#include <QDateTime>

// A temporary store with shortcuts for master data and bills.
class LedgerTest : public TempStoreTest
{
protected:
    DatabaseHelper &db() { return DatabaseHelper::instance(); }

    std::int64_t addProduct(const QString &name, const QString &unit = QStringLiteral("kg"));
    std::int64_t addVendor(const QString &name = QStringLiteral("Ravi Farms"));
    std::int64_t addCustomer(const QString &name = QStringLiteral("Meena Stores"));

    static QDateTime day(const QString &isoDate) { return QDateTime::fromString(isoDate, Qt::ISODate); }

    // A purchase bill whose totals follow its lines; `paid` paid at once.
    static PurchaseModel purchase(std::int64_t vendorId, const QString &invoice, const QString &date,
                                  const std::vector<PurchaseItemModel> &lines, double paid = 0.0);
    static PurchaseItemModel purchaseLine(std::int64_t productId, double quantity, double rate,
                                          const QString &unit = QStringLiteral("kg"));
    static SaleModel sale(std::int64_t customerId, const QString &invoice, const QString &date,
                          const std::vector<SaleItemModel> &lines, double paid = 0.0);
    static SaleItemModel saleLine(std::int64_t productId, double quantity, double rate,
                                  const QString &unit = QStringLiteral("kg"));

    // Saves a one-line purchase; returns the new batch id.
    std::int64_t buy(std::int64_t vendorId, std::int64_t productId, double quantity, double rate,
                     const QString &date = QStringLiteral("2026-01-01"));

    double scalar(const QString &sql, const std::vector<Value> &args = {});

    // Every row of every table, to show that a refused operation changed nothing.
    std::vector<Rows> snapshot();
};
