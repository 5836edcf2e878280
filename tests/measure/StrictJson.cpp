/*
 * Parses the text with comments refused while a callback looks for repeated members; either kind
 * of error fails the running test and gives null.
 */
#include "tests/measure/StrictJson.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

nlohmann::ordered_json ReadStrictJson(const std::string& text) {
  using Json = nlohmann::ordered_json;
  // The members met so far in each object being read, the innermost last.
  std::vector<std::set<std::string>> members;
  bool repeated = false;
  const Json::parser_callback_t noRepeats = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) members.emplace_back();
    if (event == Json::parse_event_t::object_end) members.pop_back();
    // Each open object has a set of its own, so {"a":{"a":1}} passes and {"a":1,"a":2} fails.
    if (event == Json::parse_event_t::key &&
        !members.back().insert(parsed.get<std::string>()).second) {
      ADD_FAILURE() << "the member " << parsed << " appears twice in " << text;
      repeated = true;
    }
    return true;
  };
  try {
    Json value = Json::parse(text, noRepeats, true, false);
    return repeated ? Json() : value;
  } catch (const Json::parse_error& e) {
    ADD_FAILURE() << e.what() << " in " << text;
    return Json();
  }
}
