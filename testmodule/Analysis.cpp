/*
 * Runs the analysis library on the program-wide state, so that callers pass no arrays or scales
 * themselves. ReadRecordedWords or ComputeLevelSpectrum has to come first: they fill Spectrum and
 * note the sensitivity, and ReadSpectralMaximum and ReadDistortion work on what they left.
 */
#include "testmodule/Analysis.h"

#include "analysis/Constants.h"
#include "analysis/RecordingReading.h"
#include "analysis/WindowedLevels.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"

namespace {

// Every conversion of a spectrum to dB SPL leaves the sensitivity it divided by.
void NoteLevelConversion() { MicSensitivity = analysis::SpectrumMicSensitivity; }

}  // namespace

void ComputeLevelSpectrum() {
  analysis::ComputeLevelSpectrum(AnalysisData, Spectrum);
  NoteLevelConversion();
}

void ReadRecordedWords(std::int16_t pairCount) {
  // Any state but a checked RadioButton1 selects microphone two; RadioButton2 is not asked.
  const analysis::Microphone plotted =
      ZidodORE->RadioButton1.Checked() ? analysis::Microphone::One : analysis::Microphone::Two;
  analysis::ReadRecording(RxArray, pairCount, plotted,
                          {Mic1Data, Mic2Data, AnalysisData, RecordedSamples, Spectrum, TimeAmp});
  NoteLevelConversion();
}

std::string StimulusFrequencyText() {
  std::string text;
  if (ZidodORE->CheckBox1.Checked()) text = ZidodORE->Edit1.Text();
  // Runs second so that Edit3's text replaces Edit1's when both boxes are checked.
  if (ZidodORE->CheckBox2.Checked()) text = ZidodORE->Edit3.Text();
  return text;
}

SpectralMaximum ReadSpectralMaximum() {
  // Filled by position, so the order here must match ReadoutScale's members.
  const analysis::ReadoutScale scale{BinWidth, MicSensitivity, FullScaleVolts, FullScaleCounts};
  return analysis::FindSpectralMaximum(Spectrum, TimeAmp, scale);
}

std::optional<DistortionAnalysis> ReadDistortion(const DistortionTickSink& mark) {
  // DistortionMode is a plain integer; past this check, not harmonic can only mean total.
  if (DistortionMode != HarmonicDistortion && DistortionMode != TotalDistortion) return {};
  const analysis::DistortionKind kind = DistortionMode == HarmonicDistortion
                                            ? analysis::DistortionKind::Harmonic
                                            : analysis::DistortionKind::Total;
  return analysis::AnalyseDistortion(Spectrum, SortedSpectrum, StimulusFrequencyText(), kind,
                                     BinWidth, mark);
}
