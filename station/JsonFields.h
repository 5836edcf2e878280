// The members of one object of a JsonSource, read by name and type with their ranges; each
// refusal names the file, the position and the key.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/JsonSource.h"
#include "station/LevelBounds.h"

namespace station {

// A range of values and the unit its message names (" Hz", " dB", or empty); a highest of
// infinity leaves it open above.
struct Range {
  double lowest = 0.0;
  double highest = 0.0;
  std::string_view unit;
};

class JsonFields {
 public:
  // Throws PlanError unless the value at `where` is an object.
  JsonFields(const JsonSource& source, nlohmann::json::json_pointer where);

  // Refuses every member not named in `known` (at the first such member's position).
  void OnlyKnown(std::initializer_list<std::string_view> known) const;

  bool Has(const std::string& key) const;
  nlohmann::json::json_pointer Where(const std::string& key) const { return where_ / key; }
  const nlohmann::json::json_pointer& Where() const { return where_; }
  // The member; refused where the object starts when it is missing.
  const nlohmann::json& Required(const std::string& key) const;

  // A string that is not empty.
  std::string Text(const std::string& key) const;
  // A string that is a name a person reads (TypedText.h): a plan's or step's name.
  std::string TypedName(const std::string& key) const;
  // One of `choices`.
  std::string Choice(const std::string& key, const std::vector<std::string_view>& choices) const;
  // A finite number within `range`.
  double Number(const std::string& key, const Range& range) const;
  std::optional<double> OptionalNumber(const std::string& key, const Range& range) const;
  // A JSON integer within `range` (a number with a fraction or an exponent is refused).
  std::int32_t Whole(const std::string& key, const Range& range) const;
  std::optional<std::int32_t> OptionalWhole(const std::string& key, const Range& range) const;

  [[noreturn]] void Refuse(const nlohmann::json::json_pointer& at, const std::string& why) const;
  [[noreturn]] void Refuse(const std::string& key, const std::string& why) const {
    Refuse(Where(key), why);
  }

 private:
  const JsonSource& source_;
  nlohmann::json::json_pointer where_;
  const nlohmann::json& object_;
};

// The members of an array at `where`; refused unless it is an array of `count` elements (any
// number when count is empty, but at least one).
const nlohmann::json& RequireArray(const JsonSource& source,
                                   const nlohmann::json::json_pointer& where,
                                   std::optional<std::size_t> count);

inline constexpr double NoUpperEnd = std::numeric_limits<double>::infinity();
// Any finite number: for a value whose bounds its reader states itself.
inline constexpr Range AnyNumber{-NoUpperEnd, NoUpperEnd, ""};

// A level, a level's limit: at most MostLevelDb either way; a tolerance or spread of levels.
inline constexpr Range AnyLevel{-MostLevelDb, MostLevelDb, " dB"};
inline constexpr Range LevelSpan{0.0, MostLevelDb, " dB"};

// The number as a reader reads it: the shortest text that reads back as it.
std::string NumberText(double x);

}  // namespace station
