/*
 * Joins the spectral maximum and the distortion of the checked channel's tone into one readout,
 * taking the tone's frequency as typed text.
 */
#include "testmodule/Readouts.h"

#include "testmodule/QuorvaTest1.h"

std::string StimulusFrequencyText() {
  std::string text;
  if (ZidodORE->CheckBox1.Checked()) text = ZidodORE->Edit1.Text();
  // Tested last, so channel 2 replaces channel 1's text.
  if (ZidodORE->CheckBox2.Checked()) text = ZidodORE->Edit3.Text();
  return text;
}

SpectrumReadout ReadSpectrum(const DistortionTickSink& mark) {
  SpectrumReadout readout;
  readout.maximum = FindSpectralMaximum();
  const DistortionTickSink ignore = [](std::int32_t) {};
  readout.distortion = AnalyseDistortion(StimulusFrequencyText(), mark ? mark : ignore);
  return readout;
}
