/*
 * Plays one tone, records it and derives the readouts from the recording. RecordTone fills the
 * arrays from the device and ReadTone then works on them without it, so the two can be called
 * apart but only in that order; MeasureTone does both.
 */
#include "measure/ToneMeasurement.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "analysis/Decibels.h"
#include "analysis/ReadoutText.h"
#include "measure/DeviceSession.h"
#include "measure/Interrupt.h"

namespace measure {

// Corrects arrays.spectrum in place when a calibration applies, so a caller that writes the
// spectrum afterwards gets corrected levels, and a second call on the same recording would correct
// it twice.
ToneReading ReadTone(const MeasureRequest& request, RecordingArrays& arrays,
                     const MicrophoneCalibration& calibration) {
  ToneReading reading;
  const analysis::ReadoutScale scale{analysis::BinWidthHz, analysis::SpectrumMicSensitivity,
                                     analysis::TimeFullScaleVolts, analysis::TimeFullScaleCounts};
  // The time signal's level is corrected as the tone's bin is.
  const std::optional<std::int32_t> toneBin =
      analysis::FundamentalBinOf(request.frequencyText, analysis::BinWidthHz);
  // The command line admits only frequencies whose bin lies in the spectrum.
  if (!toneBin) throw std::logic_error("the tone's frequency lies beyond the spectrum");
  double timeAmp = arrays.timeAmp;
  if (calibration.Applies()) {
    CorrectSpectrum(calibration, arrays.spectrum);
    // With a level of 0.0 going in, the result is the correction alone. As an amplitude factor, 0
    // dB gives 1 and a correction equal to AmplitudeDecibels gives 10.
    const double toneCorrectionDb = calibration.Level(*toneBin * analysis::BinWidthHz, 0.0);
    timeAmp *= std::pow(10.0, toneCorrectionDb / analysis::AmplitudeDecibels);
  }
  reading.maximum = analysis::FindSpectralMaximum(arrays.spectrum, timeAmp, scale);
  const std::optional<analysis::DistortionAnalysis> distortion =
      analysis::AnalyseDistortion(arrays.spectrum, arrays.sorted, request.frequencyText,
                                  request.distortion, analysis::BinWidthHz, {});
  if (!distortion || !distortion->FundamentalBin)
    throw std::logic_error("the tone's frequency lies beyond the spectrum");
  reading.distortion = *distortion;
  reading.stimulusBin = *distortion->FundamentalBin;
  reading.stimulusLevel = arrays.spectrum.at(static_cast<std::size_t>(reading.stimulusBin));
  reading.stimulusBinLine =
      analysis::MeasuredBinReadout(arrays.spectrum, reading.stimulusBin, analysis::BinWidthHz);
  return reading;
}

void RecordTone(DeviceSession& device, const MeasureRequest& request, RecordingArrays& arrays) {
  device.SetFrequency(request.channel, request.frequencyText);
  device.SetLevel(request.channel, request.level);
  device.SwitchChannel(request.channel, true);
  WaitUnlessInterrupted(request.settleMs);
  // A signal during the wait ends the measurement here, before a recording is made.
  StopIfInterrupted();
  RecordAndAnalyse(arrays, request.microphone);
  device.SwitchChannel(request.channel, false);
}

ToneReading MeasureTone(const MeasureRequest& request, RecordingArrays& arrays,
                        const MicrophoneCalibration& calibration) {
  {
    // The inner block ends the session before the analysis, which needs no device.
    DeviceSession device(ProgramFileToLoad(request.programFile.value_or("")));
    RecordTone(device, request, arrays);
  }
  return ReadTone(request, arrays, calibration);
}

}  // namespace measure
