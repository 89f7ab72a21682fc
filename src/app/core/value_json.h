#pragma once

#include "core/value.h"

#include <nlohmann/json.hpp>

// A store value as JSON: null, a whole number, a real number or text.
nlohmann::ordered_json valueToJson(const Value &value);
