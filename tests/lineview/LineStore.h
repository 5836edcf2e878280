// A small line written into a results store through its own interface, with the values the
// tests choose, so that a test computes every figure of the pages from these rows itself: each
// run one tone step of a level point (limits 79 to 81 dB SPL) and one distortion point (at most
// 3 %), at the station and time it is given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/ResultsStore.h"

namespace line {

inline constexpr const char* PlanName = "QV-2 <line> & \"plan\"";
// Each run's one step: a tone at ToneHz.
inline constexpr const char* StepName = "left 1 kHz";
inline constexpr double ToneHz = 1000.0;
inline constexpr double LevelLower = 79.0;
inline constexpr double LevelUpper = 81.0;
inline constexpr double DistortionUpper = 3.0;

struct Attempt {
  std::string serial;
  std::string station;
  std::string startUtc;  // the run ends 30 s later
  double level = 80.0;
  double distortion = 1.0;
  bool ended = true;  // false: it stays incomplete
};

bool Passes(const Attempt& attempt);

// Writes the attempts in their order; returns the runs' ids.
std::vector<store::RunId> WriteLine(store::ResultsStore& store,
                                    const std::vector<Attempt>& attempts);

// A line of 40 attempts over two days and three stations, some of them failing and tested
// again, the level drifting upwards in its last runs, and a serial with markup.
std::vector<Attempt> TypicalLine();

inline constexpr const char* MarkupSerial = "<script>alert('x')</script>\"&";

}  // namespace line
