// JSON read strictly: one value and nothing after it but white space, no NaN or infinity, no
// comments, no member named twice in an object. Anything else fails the test.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The value `text` holds, members in their order; null when it does not read strictly.
nlohmann::ordered_json ReadStrictJson(const std::string& text);
