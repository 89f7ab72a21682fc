#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>

// Builds the store of a trading shop with months or years of history, bill by bill through the
// ledger operations (purchases, FIFO sales, line corrections, payments), so the store is exactly
// what the application would have written. The same options and seed give the same store.
class StoreGenerator final
{
public:
    struct Options
    {
        int months = 12; // length of the history
        std::uint64_t seed = 1;
        int products = 2000;
        int buyers = 0;            // 0: three for every four products
        int sellers = 0;           // 0: one for every sixteen products
        double salesPerDay = 82.0; // mean sale bills a day over the history
        QDate lastDay;             // last day of the history; invalid: yesterday
        // Generation only: no disk flushes, journal in memory and a large page cache on the
        // generator's connection. The finished store is left in the application's journal mode.
        bool fastWrites = true;
    };

    struct Counts
    {
        std::int64_t products = 0;
        std::int64_t buyers = 0;
        std::int64_t sellers = 0;
        std::int64_t purchases = 0;
        std::int64_t purchaseLines = 0; // one stock batch each
        std::int64_t sales = 0;
        std::int64_t saleLines = 0;
        std::int64_t payments = 0; // every row of payments, initial ones included
        std::int64_t saleCorrections = 0;
        std::int64_t purchaseCorrections = 0;
    };

    struct Progress
    {
        QDate day;
        int dayIndex = 0; // 1-based
        int days = 0;
        Counts counts;
    };

    struct Summary
    {
        QString path; // the business.db written
        QDate firstDay;
        QDate lastDay;
        Counts counts;
        std::int64_t batchesHoldingStock = 0;
        std::int64_t bytes = 0;
        std::int64_t elapsedMs = 0;
    };

    using ProgressCallback = std::function<void(const Progress &)>;

    StoreGenerator() = delete;

    // Writes folder/business.db (the folder is created when missing). Refuses a folder that already
    // holds a business.db. Throws std::runtime_error (or the ledger's error) when anything fails; a
    // half-made store is never left at folder/business.db. On return the store is closed and the
    // support folder points at `folder`, so DatabaseHelper::instance() opens the new store.
    static Summary generateStore(const QString &folder, const Options &options,
                                 const ProgressCallback &progress = {});
};
