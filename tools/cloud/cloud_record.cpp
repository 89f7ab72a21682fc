/*
 * Turns a store row into the JSON record the cloud keeps. jsonValue maps each value by its variant
 * alternative, and anything that is not an integer, real or text becomes JSON null. fromRow starts
 * the record with tenant_id and then renames, converts or drops columns.
 */
#include "cloud_record.h"

namespace cloud_record {

nlohmann::ordered_json jsonValue(const Value &v)
{
    if (std::holds_alternative<std::int64_t>(v))
        return std::get<std::int64_t>(v);
    if (std::holds_alternative<double>(v))
        return std::get<double>(v);
    if (std::holds_alternative<QString>(v))
        return std::get<QString>(v).toStdString();
    return nullptr;
}

nlohmann::ordered_json fromRow(const Row &row, const std::string &tenant)
{
    nlohmann::ordered_json record = {{"tenant_id", tenant}};
    for (const auto &[column, value] : row) {
        // The id goes out as local_id. is_active becomes true only when its value equals 1, so 0
        // or NULL give false. password_hash is skipped, and every other column keeps its own name.
        if (column == QLatin1String("id"))
            record["local_id"] = jsonValue(value);
        else if (column == QLatin1String("is_active"))
            record["is_active"] = jsonValue(value) == nlohmann::ordered_json(1);
        else if (column != QLatin1String("password_hash"))
            record[column.toStdString()] = jsonValue(value);
    }
    return record;
}

} // namespace cloud_record
