/*
 * Helpers shared by the tables that triggers keep: ensureTrigger compares the trigger's stored SQL
 * with the wanted text and recreates the trigger only when they differ, and number reads one
 * integer result.
 */
#include "database/derived_tables.h"

#include "models/model_parsing.h"

#include <variant>

namespace derived_tables {

bool ensureTrigger(Executor &db, const Trigger &trigger)
{
    const QString sql = QStringLiteral("CREATE TRIGGER %1 %2").arg(trigger.name, trigger.body);
    const Rows stored = db.rawQuery(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"), {trigger.name});
    // The stored sql is compared as exact text, so any change in the body's wording or spacing
    // counts as another version, which is dropped and recreated.
    if (!stored.empty() && asString(stored.front().cells().front().second) == sql)
        return false;
    if (!stored.empty())
        db.execute(QStringLiteral("DROP TRIGGER %1").arg(trigger.name));
    db.execute(sql);
    return true;
}

std::int64_t number(Executor &db, const QString &sql)
{
    const Rows rows = db.rawQuery(sql);
    if (rows.empty() || rows.front().empty())
        return 0;
    const Value &v = rows.front().cells().front().second;
    // A NULL, real or text first cell gives 0, the same as no rows.
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

} // namespace derived_tables
