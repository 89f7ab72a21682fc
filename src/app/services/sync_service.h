#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>

// Moves products, sellers and buyers between installations through one JSON file. Import only adds
// what is missing and never changes or deletes a row.
class SyncService final
{
public:
    struct ImportCounts
    {
        std::int64_t products = 0;
        std::int64_t vendors = 0;
        std::int64_t customers = 0;
        bool operator==(const ImportCounts &) const = default;
    };

    static constexpr const char *kExportFileName = "my_shop_data.json";

    // Writes the file (replacing it whole, never half) and returns its path; throws on any failure.
    static QCoro::Task<QString> exportData(QString path);
    // Adds the file's new rows in one transaction: a failure adds nothing. Throws with the reason.
    static QCoro::Task<ImportCounts> importData(QString path);
};
