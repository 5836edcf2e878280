/*
 * Steps one channel through the sweep's frequencies and collects the level at each. MeasureSweep
 * owns the device session around SweepOnDevice, which can also work on a session that its caller
 * keeps open. The arrays hold one recording at a time.
 */
#include "measure/SweepMeasurement.h"

#include <cstddef>

#include "conversions/Conversions.h"
#include "measure/DeviceSession.h"
#include "measure/Interrupt.h"

namespace measure {

namespace {

void Settle(int ms) {
  WaitUnlessInterrupted(ms);
  StopIfInterrupted();
}

}  // namespace

std::vector<analysis::SweepEntry> SweepOnDevice(DeviceSession& device,
                                                const MeasureRequest& request,
                                                RecordingArrays& arrays,
                                                const StepStarted& stepStarted) {
  std::vector<analysis::SweepEntry> entries;
  device.SetLevel(request.channel, request.level);
  device.SwitchChannel(request.channel, true);
  // The sweep's start leaves only the swept channel's tone on.
  device.SwitchBothOff();
  // Needed again, since SwitchBothOff has just turned this channel off too.
  device.SwitchChannel(request.channel, true);
  for (std::int32_t s = 1; s <= analysis::SweepSteps; ++s) {
    const double f = analysis::SweepFrequency(s);
    stepStarted(s, f);
    // The field gets whole hertz, while the bin and the entry below use f as computed.
    device.SetFrequency(request.channel, conversions::FormatFixed(f, 0));
    Settle(request.settleMs);
    RecordAndAnalyse(arrays, request.microphone);
    const int bin = analysis::FrequencyBin(f, analysis::BinWidthHz);
    // Read at once, because the next step records into the same arrays.
    entries.push_back({f, arrays.spectrum.at(static_cast<std::size_t>(bin))});
    Settle(request.settleMs);
  }
  // Not reached when a step throws; the tone is then left to the session's end.
  device.SwitchChannel(request.channel, false);
  return entries;
}

std::vector<analysis::SweepEntry> MeasureSweep(const MeasureRequest& request,
                                               RecordingArrays& arrays,
                                               const StepStarted& stepStarted) {
  DeviceSession device(ProgramFileToLoad(request.programFile.value_or("")));
  std::vector<analysis::SweepEntry> entries = SweepOnDevice(device, request, arrays, stepStarted);
  device.Close();
  return entries;
}

}  // namespace measure
