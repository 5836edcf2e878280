#include "testmodule/Analysis.h"

#include "analysis/Decibels.h"
#include "analysis/LevelSpectrum.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"

void ComputeLevelSpectrum() {
  analysis::ComputeLevelSpectrum(AnalysisData, Spectrum);
  MicSensitivity = analysis::SpectrumMicSensitivity;
}

double SpectrumToDbSpl(double x) {
  MicSensitivity = analysis::SpectrumMicSensitivity;
  return analysis::SpectrumToDbSpl(x);
}

double PressureToDbSpl(double x) { return analysis::PressureToDbSpl(x, MicSensitivity); }

std::string StimulusFrequencyText() {
  std::string text;
  if (ZidodORE->CheckBox1.Checked()) text = ZidodORE->Edit1.Text();
  if (ZidodORE->CheckBox2.Checked()) text = ZidodORE->Edit3.Text();
  return text;
}

SpectrumReadout ReadSpectrum(const DistortionTickSink& mark) {
  SpectrumReadout readout;
  const analysis::ReadoutScale scale{BinWidth, MicSensitivity, FullScaleVolts, FullScaleCounts};
  readout.maximum = analysis::FindSpectralMaximum(Spectrum, TimeAmp, scale);
  if (DistortionMode == HarmonicDistortion || DistortionMode == TotalDistortion) {
    const analysis::DistortionKind kind = DistortionMode == HarmonicDistortion
                                              ? analysis::DistortionKind::Harmonic
                                              : analysis::DistortionKind::Total;
    readout.distortion = analysis::AnalyseDistortion(Spectrum, SortedSpectrum,
                                                     StimulusFrequencyText(), kind, BinWidth, mark);
  }
  return readout;
}
