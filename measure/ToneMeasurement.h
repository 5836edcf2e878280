// The tone measurement: one tone on one channel, one recording, the window's readouts.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/LevelAnalysis.h"
#include "measure/Arguments.h"
#include "measure/RecordingAnalysis.h"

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

// The readouts of the recording in `arrays` of the tone of `request`.
ToneReading ReadTone(const MeasureRequest& request, RecordingArrays& arrays);

// Opens the device, plays the tone as the window's controls set it (the frequency field, the
// level field, then the output box), waits request.settleMs, records once, switches the tone off,
// closes the device and reads the recording. Throws DeviceFailure, RecordingFailure or
// Interrupted, with the tone off and the device closed.
ToneReading MeasureTone(const MeasureRequest& request, RecordingArrays& arrays);
