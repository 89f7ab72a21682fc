/*
 * Maps each Value alternative to JSON: integers and reals as numbers, text as UTF-8 and null as
 * JSON null.
 */
#include "core/value_json.h"

nlohmann::ordered_json valueToJson(const Value &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *s = std::get_if<QString>(&value))
        return s->toStdString();
    return nullptr;
}
