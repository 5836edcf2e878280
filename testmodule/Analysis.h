// The analysis of the last recording with the design's procedures: each passes the program-wide
// state to the analysis library and stores its results where the program keeps them.
#pragma once

#include <cstdint>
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

// The reading of the pairCount pairs (1 or more) in RxArray: the two microphones into Mic1Data
// and Mic2Data, the plotted one (RadioButton1's or RadioButton2's) into AnalysisData, kept in
// RecordedSamples with its peak TimeAmp, and the level spectrum as ComputeLevelSpectrum makes it.
void ReadRecordedWords(std::int16_t pairCount);

// The frequency text of the channel whose output is checked (channel 2's when both are); empty
// when neither is.
std::string StimulusFrequencyText();

// The spectral maximum of Spectrum, with TimeAmp in its line.
SpectralMaximum ReadSpectralMaximum();

// The distortion of the played tone as DistortionMode says, worked out in SortedSpectrum,
// reporting each bin marked to `mark` (an empty sink: to nobody); empty when no channel is
// checked.
std::optional<DistortionAnalysis> ReadDistortion(const DistortionTickSink& mark);
