/*
 * Connects the analysis library to the program's global state and the form's fields.
 * ComputeLevelSpectrum has to come first, because both readouts work on the Spectrum it fills and
 * the maximum's scale also takes the MicSensitivity it sets.
 */
#include "testmodule/Analysis.h"

#include "analysis/Constants.h"
#include "analysis/WindowedLevels.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"

void ComputeLevelSpectrum() {
  analysis::ComputeLevelSpectrum(AnalysisData, Spectrum);
  MicSensitivity = analysis::SpectrumMicSensitivity;
}

std::string StimulusFrequencyText() {
  std::string text;
  if (ZidodORE->CheckBox1.Checked()) text = ZidodORE->Edit1.Text();
  if (ZidodORE->CheckBox2.Checked()) text = ZidodORE->Edit3.Text();
  return text;
}

SpectralMaximum ReadSpectralMaximum() {
  const analysis::ReadoutScale scale{BinWidth, MicSensitivity, FullScaleVolts, FullScaleCounts};
  return analysis::FindSpectralMaximum(Spectrum, TimeAmp, scale);
}

std::optional<DistortionAnalysis> ReadDistortion(const DistortionTickSink& mark) {
  // Any other mode stops here, before SortedSpectrum is handed over, which lets the choice below
  // treat everything that is not harmonic as total.
  if (DistortionMode != HarmonicDistortion && DistortionMode != TotalDistortion) return {};
  const analysis::DistortionKind kind = DistortionMode == HarmonicDistortion
                                            ? analysis::DistortionKind::Harmonic
                                            : analysis::DistortionKind::Total;
  return analysis::AnalyseDistortion(Spectrum, SortedSpectrum, StimulusFrequencyText(), kind,
                                     BinWidth, mark);
}
