#include "station/RecordedSpectrum.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analysis/Constants.h"
#include "analysis/RecordingReading.h"
#include "conversions/RecordedWordLayout.h"
#include "station/calibration/CorrectionCurve.h"
#include "station/calibration/LevelCorrection.h"

namespace station {
namespace {

// The curve's file is kept by its text alone: its name is the run's (station::CorrectionUse).
constexpr const char* CurveFileName = "the kept correction file";

}  // namespace

std::optional<std::vector<double>> SpectrumOf(const SpectrumRecording& recording) {
  const std::vector<std::int32_t>& words = recording.words;
  if (words.empty() || words.size() > static_cast<std::size_t>(analysis::SignalSlots))
    return std::nullopt;
  // A microphone's levels depend on its own words alone (its mean is its own): the other
  // microphone's words are left 0.
  std::vector<std::int32_t> pairs(words.size() * conversions::WordsPerPair, 0);
  for (std::size_t p = 0; p < words.size(); ++p)
    pairs[p * conversions::WordsPerPair + conversions::Microphone1Word] = words[p];
  // Too large for a stack.
  const auto arrays = std::make_unique<analysis::ReadingArrays>();
  analysis::ReadRecording(pairs, static_cast<std::int16_t>(words.size()), analysis::Microphone::One,
                          arrays->Signals());
  std::vector<double> levels(arrays->spectrum.begin(),
                             arrays->spectrum.begin() + analysis::HighestBin + 1);
  LevelCorrection correction{recording.offsetDb, {}};
  if (recording.correctionText) {
    try {
      correction.correctionDb = CurveCorrection(std::make_shared<const CorrectionCurve>(
          ParseCorrectionCurve(*recording.correctionText, CurveFileName)));
    } catch (const CorrectionFileError&) {
      return std::nullopt;
    }
  }
  CorrectSpectrumLevels(correction, levels);
  return levels;
}

}  // namespace station
