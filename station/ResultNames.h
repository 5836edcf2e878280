// The names of the result model's verdicts, step kinds and quantities, and the quantities' units,
// both ways: the one table every report and the results store use, so that a name read in a
// report is the name stored.
// The store keeps these texts: a name changed here needs a migration of the stores.
// Inline: the results store reads them without the station library.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "station/Results.h"

namespace station {

template <typename Value, std::size_t N>
using NameTable = std::array<std::pair<Value, const char*>, N>;

inline constexpr NameTable<Verdict, 2> VerdictNames = {
    {{Verdict::Pass, "PASS"}, {Verdict::Fail, "FAIL"}}};
inline constexpr NameTable<StepKind, 3> StepKindNames = {
    {{StepKind::Tone, "tone"}, {StepKind::Sweep, "sweep"}, {StepKind::Balance, "balance"}}};
// The quantity's name with its unit, as the JSON report's keys and the plans' limits read.
inline constexpr NameTable<Quantity, 4> QuantityNames = {
    {{Quantity::LevelDbSpl, "level_db_spl"},
     {Quantity::MaximumFrequencyHz, "max_frequency_hz"},
     {Quantity::DistortionPercent, "distortion_percent"},
     {Quantity::LevelDifferenceDb, "level_difference_db"}}};
// Its unit as a person reads it.
inline constexpr NameTable<Quantity, 4> QuantityUnits = {{{Quantity::LevelDbSpl, "dB SPL"},
                                                          {Quantity::MaximumFrequencyHz, "Hz"},
                                                          {Quantity::DistortionPercent, "%"},
                                                          {Quantity::LevelDifferenceDb, "dB"}}};

template <typename Value, std::size_t N>
constexpr const char* NameIn(const NameTable<Value, N>& names, Value value) {
  for (const auto& [known, name] : names)
    if (known == value) return name;
  return "";
}

template <typename Value, std::size_t N>
constexpr std::optional<Value> ValueIn(const NameTable<Value, N>& names, std::string_view text) {
  for (const auto& [value, name] : names)
    if (text == name) return value;
  return std::nullopt;
}

// "PASS" or "FAIL".
constexpr const char* VerdictText(Verdict verdict) { return NameIn(VerdictNames, verdict); }
constexpr std::optional<Verdict> VerdictFromText(std::string_view text) {
  return ValueIn(VerdictNames, text);
}
// "tone", "sweep" or "balance".
constexpr const char* StepKindName(StepKind kind) { return NameIn(StepKindNames, kind); }
constexpr std::optional<StepKind> StepKindFromName(std::string_view text) {
  return ValueIn(StepKindNames, text);
}
// "level_db_spl", "max_frequency_hz", "distortion_percent", "level_difference_db".
constexpr const char* QuantityName(Quantity quantity) { return NameIn(QuantityNames, quantity); }
constexpr std::optional<Quantity> QuantityFromName(std::string_view text) {
  return ValueIn(QuantityNames, text);
}
// "dB SPL", "Hz", "%", "dB".
constexpr const char* QuantityUnit(Quantity quantity) { return NameIn(QuantityUnits, quantity); }

}  // namespace station
