/*
 * Reads typed members out of one JSON object and turns each mismatch into a PlanError. The readers
 * build on each other: Required finds the member, Text and the number readers check its type, and
 * TypedName and Choice narrow a text further. Refusals of a member go through Refuse, which never
 * returns, so the code after a check can rely on it.
 */
#include "station/JsonFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "station/Excerpt.h"
#include "station/TypedText.h"

namespace station {

namespace {

using json = nlohmann::json;

// A text long enough for any double's shortest form.
constexpr std::size_t NumberTextCapacity = 32;

// The default covers the library's signed, unsigned and floating kinds, which a reader of the file
// need not tell apart.
const char* TypeName(const json& value) {
  switch (value.type()) {
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::null:
      return "null";
    default:
      return "a number";
  }
}

// Why `x` is refused: outside a range with two ends, or below one without an upper end.
std::string OutsideText(const std::string& x, const Range& range) {
  const std::string unit(range.unit);
  // An open range would otherwise read "5 to inf"; this gives "3 Hz: at least 5 Hz is needed" when
  // `x` already carries its unit, and plain "3: at least 5 Hz is needed" when it does not.
  if (std::isinf(range.highest)) return x + ": at least " + NumberText(range.lowest) + unit + " is needed";
  return x + " lies outside " + NumberText(range.lowest) + " to " + NumberText(range.highest) + unit;
}

}  // namespace

std::string NumberText(double x) {
  std::array<char, NumberTextCapacity> text{};
  // Without a precision, to_chars writes the shortest form that reads back exactly, so 0.1 stays
  // "0.1". It adds no terminator, hence the end pointer.
  const std::to_chars_result result = std::to_chars(text.data(), text.data() + text.size(), x);
  return std::string(text.data(), result.ptr);
}

// Keeps references to the source and to a value inside it, so the source must outlive this object.
// `where_` must stay declared before `object_`, which is looked up through it.
JsonFields::JsonFields(const JsonSource& source, json::json_pointer where)
    : source_(source), where_(std::move(where)), object_(source.Root().at(where_)) {
  if (!object_.is_object())
    Refuse(where_, std::string("an object is needed, not ") + TypeName(object_));
}

void JsonFields::Refuse(const json::json_pointer& at, const std::string& why) const {
  throw PlanError(source_.File(), source_.At(at), KeyName(at), why);
}

void JsonFields::OnlyKnown(std::initializer_list<std::string_view> known) const {
  // The library's default object sorts its members by name, so of several unknown keys the
  // alphabetically first is reported, wherever it stands in the file.
  for (const auto& [key, value] : object_.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end()) Refuse(key, "unknown key");
  }
}

bool JsonFields::Has(const std::string& key) const { return object_.contains(key); }

// A missing member has no position, so the error gives the enclosing object's position but the
// member's own key.
const json& JsonFields::Required(const std::string& key) const {
  if (!Has(key))
    throw PlanError(source_.File(), source_.At(where_), KeyName(Where(key)), "missing");
  return object_.at(key);
}

std::string JsonFields::Text(const std::string& key) const {
  const json& value = Required(key);
  if (!value.is_string()) Refuse(key, std::string("a string is needed, not ") + TypeName(value));
  const std::string text = value.get<std::string>();
  if (text.empty()) Refuse(key, "an empty string");
  return text;
}

std::string JsonFields::TypedName(const std::string& key) const {
  const std::string text = Text(key);
  if (const std::optional<std::string> why = WhyNotTypedText(text)) Refuse(key, *why);
  return text;
}

// The match is exact, including case. A refusal quotes the text as an excerpt and lists the
// choices.
std::string JsonFields::Choice(const std::string& key,
                               const std::vector<std::string_view>& choices) const {
  const std::string text = Text(key);
  if (std::find(choices.begin(), choices.end(), text) != choices.end()) return text;
  std::string names;
  for (std::string_view choice : choices)
    names += (names.empty() ? "\"" : ", \"") + std::string(choice) + "\"";
  Refuse(key, "\"" + Excerpt(text) + "\" is none of " + names);
}

double JsonFields::Number(const std::string& key, const Range& range) const {
  const json& value = Required(key);
  if (!value.is_number()) Refuse(key, std::string("a number is needed, not ") + TypeName(value));
  const double x = value.get<double>();
  // Must precede the range check: NaN compares false with both ends and would slip through.
  if (!std::isfinite(x)) Refuse(key, "not a finite number");
  if (x < range.lowest || x > range.highest)
    Refuse(key, OutsideText(NumberText(x), range));
  return x;
}

std::optional<double> JsonFields::OptionalNumber(const std::string& key, const Range& range) const {
  // Only an absent key gives nullopt; a null or a value out of range is refused.
  if (!Has(key)) return std::nullopt;
  return Number(key, range);
}

std::int32_t JsonFields::Whole(const std::string& key, const Range& range) const {
  const json& value = Required(key);
  // The parser stores 3.0 and 1e3 as floating numbers, so both are refused though their values are
  // whole.
  if (!value.is_number_integer())
    Refuse(key, std::string("a whole number is needed, not ") +
                    (value.is_number() ? "one with a fraction or an exponent"
                                       : TypeName(value)));
  // Compared as the integer it is: a huge one must not wrap into the range.
  const bool negative = value.is_number_unsigned() ? false : value.get<std::int64_t>() < 0;
  // As a double, 4294967297 stays above the range; narrowed to 32 bits first it would become 1.
  const double x = negative ? static_cast<double>(value.get<std::int64_t>())
                            : static_cast<double>(value.get<std::uint64_t>());
  if (x < range.lowest || x > range.highest)
    Refuse(key, OutsideText(value.dump(), range));
  // The range passed in must itself fit 32 bits for this cast to hold.
  return static_cast<std::int32_t>(x);
}

std::optional<std::int32_t> JsonFields::OptionalWhole(const std::string& key,
                                                      const Range& range) const {
  if (!Has(key)) return std::nullopt;
  return Whole(key, range);
}

// Returns a reference into the source, valid as long as the source lives.
const json& RequireArray(const JsonSource& source, const json::json_pointer& where,
                         std::optional<std::size_t> count) {
  const json& value = source.Root().at(where);
  const auto refuse = [&](const std::string& why) {
    throw PlanError(source.File(), source.At(where), KeyName(where), why);
  };
  if (!value.is_array()) refuse(std::string("an array is needed, not ") + TypeName(value));
  // Checked before emptiness, so an empty array where three elements are needed is told the count.
  if (count && value.size() != *count)
    refuse("an array of " + std::to_string(*count) + " is needed, not of " +
           std::to_string(value.size()));
  if (value.empty()) refuse("an empty array");
  return value;
}

}  // namespace station
