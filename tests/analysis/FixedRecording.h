// A fixed recording read through the whole path of the test module's record handler: split,
// time peak, level spectrum, spectral maximum, THD and TDC. Its words come from integer
// arithmetic alone, so they are the same on every platform; what the analysis makes of them is
// compared bit for bit with the table ExactReadings.inc, written on Linux.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/Constants.h"

namespace fixedrecording {

// What the path gives for one microphone.
struct Reading {
  std::array<double, analysis::HighestBin + 1> Levels;  // dB SPL, bins 0 to HighestBin
  double TimeAmp;
  std::int32_t MaxBin;
  double MaxLevel;
  double TimeLevel;
  double ThdPercent;
  std::int16_t ThdBins;
  double TdcPercent;
  std::int16_t TdcBins;
};

// The words as the device delivers them: pairs of microphone 2, microphone 1.
std::vector<std::int32_t> FixedRecordingWords();

// The readings of microphones 1 and 2, in that order.
std::array<Reading, 2> ReadFixedRecording();

// A C++ hexadecimal floating literal of x, exact for every finite double.
std::string HexLiteral(double x);

// Writes the readings as the initializers of a Reading[2], every real as a hexadecimal literal.
void WriteReadings(const std::array<Reading, 2>& readings, std::ostream& out);

}  // namespace fixedrecording
