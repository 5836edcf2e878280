// The tone measurement: one tone on one channel, one recording, the window's readouts.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/LevelAnalysis.h"
#include "measure/Arguments.h"
#include "measure/LevelCalibration.h"
#include "measure/RecordingAnalysis.h"

namespace measure {

// The readouts of the level spectrum in `arrays.spectrum`, as the window shows them.
struct ToneReading {
  analysis::SpectralMaximum maximum;
  analysis::DistortionAnalysis distortion;
  // The stimulus frequency's bin, and the readout the window shows beside the plot when its
  // measured bin stands there.
  std::int32_t stimulusBin = 0;
  double stimulusLevel = 0.0;
  std::string stimulusBinLine;
};

class DeviceSession;

// On the open `device`: plays the tone as the window's controls set it (the frequency field, the
// level field, then the output box), waits request.settleMs, records once and switches the tone
// off. Throws RecordingFailure or Interrupted; the device stays open.
void RecordTone(DeviceSession& device, const MeasureRequest& request, RecordingArrays& arrays);

// The readouts of the recording in `arrays` of the tone of `request`, with `calibration`
// applied: the spectrum corrected bin by bin and everything read from it (a check's offset
// leaves the distortion, a ratio of its levels, as it was; a curve corrects each harmonic at
// its own frequency), the time signal's level corrected as the tone's bin.
ToneReading ReadTone(const MeasureRequest& request, RecordingArrays& arrays,
                     const MicrophoneCalibration& calibration);

// Opens the device, plays the tone as the window's controls set it (the frequency field, the
// level field, then the output box), waits request.settleMs, records once, switches the tone off,
// closes the device and reads the recording with `calibration` applied. Throws DeviceFailure,
// RecordingFailure or Interrupted, with the tone off and the device closed.
ToneReading MeasureTone(const MeasureRequest& request, RecordingArrays& arrays,
                        const MicrophoneCalibration& calibration);

}  // namespace measure
