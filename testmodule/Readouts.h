// The readouts of the level spectrum, from the spectrum and the stimulus of the checked channel.
#pragma once

#include <optional>
#include <string>

#include "testmodule/LevelAnalysis.h"

// The frequency text of the channel whose output is checked (channel 2's when both are); empty
// when neither is.
std::string StimulusFrequencyText();

struct SpectrumReadout {
  SpectralMaximum maximum;
  // Empty when no channel is checked.
  std::optional<DistortionAnalysis> distortion;
};

// The spectral maximum, then the distortion of the played tone, reporting each bin marked to
// `mark` (an empty sink: to nobody).
SpectrumReadout ReadSpectrum(const DistortionTickSink& mark);
