// A tone step's spectrum as a function of what it is computed from (station::SpectrumRecording):
// the recording's reading of both programs (analysis/RecordingReading.h) on the analysed
// microphone's words, then the calibration's arithmetic (station/calibration/LevelCorrection.h).
// The same code as the measurement's, so that the results store, which keeps the words in place
// of the levels, gives back the measured levels bit for bit.
#pragma once

#include <optional>
#include <vector>

#include "station/Results.h"

namespace station {

// Bins 0 to 4096 in dB SPL; empty when the words are not a recording (none, or more pairs than a
// recording holds) or the curve's text is not a correction file.
std::optional<std::vector<double>> SpectrumOf(const SpectrumRecording& recording);

}  // namespace station
