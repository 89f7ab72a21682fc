#pragma once

#include "core/value.h"

#include <nlohmann/json.hpp>

#include <string>

// A store row as a cloud record: `id` as local_id, `is_active` as true/false, no password_hash, the
// tenant id set; other values as JSON numbers, texts and nulls.
namespace cloud_record {

nlohmann::ordered_json fromRow(const Row &row, const std::string &tenant);
nlohmann::ordered_json jsonValue(const Value &value);

} // namespace cloud_record
