#pragma once

#include "database/sqlite/executor.h"

#include <QString>

#include <cstdint>

// What the tables derived from the bills and payments (kept by triggers, made again when stale) share.
namespace derived_tables {

struct Trigger
{
    QString name;
    QString body; // everything after "CREATE TRIGGER name "
};

// Creates the trigger, or makes it again when another version of it is stored; true when it did, so
// what it keeps may have missed writes.
bool ensureTrigger(Executor &db, const Trigger &trigger);

// The integer in the first column of the first row of `sql`; 0 when there is none.
std::int64_t number(Executor &db, const QString &sql);

} // namespace derived_tables
