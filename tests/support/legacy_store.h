#pragma once

#include <QString>

// Writes a store as an older installation left it at the given schema version (1..12), with the seed
// rows that installation made and a small trading history: one seller, product, buyer, a purchase
// paid 500 and one paid 0, a sale paid 100, their lines, batches, movements (with notes) and consumption.
struct LegacyStoreOptions
{
    int version = 1;
    bool withUsers = true;
    bool withOpeningPayment = false;    // a "Purchase" payment row already present for the paid purchase
    bool nullMovementReference = false; // a stock movement whose reference_type is null
};

void writeLegacyStore(const QString &path, const LegacyStoreOptions &options);
