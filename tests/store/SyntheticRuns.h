// Runs made up for the store's tests, the concurrent writers and the benchmark: a tone step with
// its three points and its 4097-level spectrum, a sweep step with eleven points measured three
// times. The same serial and seed give the same run, so that a test can compute what a writer
// in another process wrote.
#pragma once

#include <cstdint>
#include <string>

#include "station/Results.h"
#include "store/ResultsStore.h"

namespace synthetic {

// The steps of a synthetic run.
inline constexpr std::int32_t StepCount = 2;
inline constexpr std::int32_t TonePoints = 3;
inline constexpr std::int32_t SweepPoints = 11;
inline constexpr std::int32_t SpectrumLevels = 4097;
inline constexpr std::int32_t SweepRepeats = 3;

station::RunIdentity Identity(const std::string& serial, const std::string& stationName,
                              std::uint32_t seed);
// Step 1 (a tone) or 2 (a sweep).
station::StepResult Step(std::int32_t index, std::uint32_t seed);
// The whole run, ended with its verdict (FAIL when a point fails).
station::RunResult Run(const std::string& serial, const std::string& stationName,
                       std::uint32_t seed);

// Writes a whole run as a station does: its row, each step, its end.
store::RunId WriteWhole(store::ResultsStore& store, const station::RunResult& run);

}  // namespace synthetic
