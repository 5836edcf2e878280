// A line's year of runs, made up for the line's benchmarks: ten stations testing units around the
// clock for 365 days, each unit first tested where it comes and, when it fails, retested (at the
// same station or the next) until it passes or is scrapped after its third attempt. Most units
// pass; some fail on a marginal point and pass their retest, a few are faulty and fail again, and
// a few runs are cut off without a verdict. The plan changes once, in the year's middle: a new
// text (and SHA-256) with a tighter limit. The stations read a little apart (each its own offset),
// as real microphones do. Every run's steps are a plan's two tones (three points and a 4097-level
// spectrum each) and two sweeps (eleven points, three readings each), judged as a run judges them
// (station/Judgement.h); a tone's spectrum is computed from a recording's words made up as the
// simulator makes them, which the run hands to the store as the program's do. The same run number
// gives the same run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"

namespace lineyear {

inline constexpr int Stations = 10;
inline constexpr int Days = 365;
// Every station of the year is named with it: L1-S01 to L1-S10.
inline constexpr const char* YearStationPrefix = "L1-S";

// What a run of the year is, before its rows are made.
struct RunOutline {
  std::string serial;
  int station = 0;          // 0 to Stations - 1
  std::int64_t second = 0;  // from the year's start
  int planVersion = 0;      // 0 or 1
  bool faulty = false;      // the unit fails this attempt
  bool cutOff = false;      // the run ends without a verdict
  std::uint32_t seed = 0;
};

// The year's `runs` runs, by start.
std::vector<RunOutline> Outline(std::int64_t runs);

// The run's identity, steps and verdict, as a station writes them.
station::RunResult Run(const RunOutline& outline);

// The ISO 8601 UTC text of a second of the year.
std::string YearTime(std::int64_t second);

}  // namespace lineyear
