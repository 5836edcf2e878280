// The analysis of the last recording with the design's procedures: each passes the program-wide
// state to the analysis library and stores its results where the program keeps them.
#pragma once

#include <optional>
#include <string>

#include "analysis/LevelAnalysis.h"
#include "analysis/ReadoutText.h"

using analysis::DistortionAnalysis;
using analysis::DistortionTickSink;
using analysis::RealToText;
using analysis::SpectralMaximum;

// The window, transform and level conversion of AnalysisData into Spectrum; sets
// MicSensitivity, as every conversion of a spectrum to dB SPL does.
void ComputeLevelSpectrum();

// The frequency text of the channel whose output is checked (channel 2's when both are); empty
// when neither is.
std::string StimulusFrequencyText();

// The spectral maximum of Spectrum, with TimeAmp in its line.
SpectralMaximum ReadSpectralMaximum();

// The distortion of the played tone as DistortionMode says, worked out in SortedSpectrum,
// reporting each bin marked to `mark` (an empty sink: to nobody); empty when no channel is
// checked.
std::optional<DistortionAnalysis> ReadDistortion(const DistortionTickSink& mark);
