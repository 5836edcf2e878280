// What a run asks of the bench: one tone step or one sweep measured once. The program implements
// it on the device; tests implement it with figures of their own.
#pragma once

#include <vector>

#include "station/Plan.h"
#include "station/Results.h"

namespace station {

struct ToneReadings {
  double levelDbSpl = 0.0;          // at the tone's bin
  double maximumFrequencyHz = 0.0;  // of the spectral maximum
  // THD or TDC in %; NaN where there is none (no harmonic within the spectrum).
  double distortionPercent = 0.0;
  std::vector<double> spectrum;  // bins 0 to 4096, dB SPL
  SpectrumRecording recording;   // what `spectrum` was computed from
};

class Measurement {
 public:
  virtual ~Measurement() = default;
  // Each call leaves the tone off. A failure of the device or a recording throws, and ends the
  // run without a verdict.
  virtual ToneReadings Tone(const ToneStep& step) = 0;
  // The levels at the sweep's eleven frequencies, in its order.
  virtual std::vector<double> Sweep(const SweepStep& step) = 0;
};

}  // namespace station
