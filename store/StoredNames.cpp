/*
 * Translates enumeration values to stored texts and back by scanning one constant table per
 * enumeration. Where both directions exist they read the same table, so they cannot disagree. A
 * value or text without a row gives an empty result instead of an exception.
 */
#include "store/StoredNames.h"

#include <array>
#include <utility>

namespace store {
namespace {

// N is deduced from the table, so one template serves tables of any length. A value without a row
// gives empty text, so a new enumerator needs its own row.
template <typename Value, std::size_t N>
std::string NameOf(const std::array<std::pair<Value, const char*>, N>& names, Value value) {
  for (const auto& [known, name] : names) {
    if (known == value) return name;
  }
  return {};
}

template <typename Value, std::size_t N>
std::optional<Value> ValueOf(const std::array<std::pair<Value, const char*>, N>& names,
                             const std::string& text) {
  for (const auto& [value, name] : names) {
    // The comparison is exact and case-sensitive: "PASS" in Verdicts gives Verdict::Pass, while
    // "pass" runs off the end and gives nullopt.
    if (text == name) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<station::Verdict, const char*>, 2> Verdicts = {
    {{station::Verdict::Pass, "PASS"}, {station::Verdict::Fail, "FAIL"}}};
// PASS and FAIL match the texts in Verdicts, but INCOMPLETE has no row there, so VerdictFromName
// gives nullopt for it.
constexpr std::array<std::pair<RunOutcome, const char*>, 3> Outcomes = {
    {{RunOutcome::Pass, "PASS"},
     {RunOutcome::Fail, "FAIL"},
     {RunOutcome::Incomplete, "INCOMPLETE"}}};
constexpr std::array<std::pair<station::StepKind, const char*>, 3> StepKinds = {
    {{station::StepKind::Tone, "tone"},
     {station::StepKind::Sweep, "sweep"},
     {station::StepKind::Balance, "balance"}}};
constexpr std::array<std::pair<station::Quantity, const char*>, 4> Quantities = {
    {{station::Quantity::LevelDbSpl, "level_db_spl"},
     {station::Quantity::MaximumFrequencyHz, "maximum_frequency_hz"},
     {station::Quantity::DistortionPercent, "distortion_percent"},
     {station::Quantity::LevelDifferenceDb, "level_difference_db"}}};

}  // namespace

std::string VerdictName(station::Verdict verdict) { return NameOf(Verdicts, verdict); }
std::optional<station::Verdict> VerdictFromName(const std::string& name) {
  return ValueOf(Verdicts, name);
}
std::string OutcomeName(RunOutcome outcome) { return NameOf(Outcomes, outcome); }
std::string StepKindName(station::StepKind kind) { return NameOf(StepKinds, kind); }
std::optional<station::StepKind> StepKindFromName(const std::string& name) {
  return ValueOf(StepKinds, name);
}
std::string QuantityName(station::Quantity quantity) { return NameOf(Quantities, quantity); }
std::optional<station::Quantity> QuantityFromName(const std::string& name) {
  return ValueOf(Quantities, name);
}

}  // namespace store
