#include "measure/RecordingAnalysis.h"

#include <string>

#include "device/ReadBack.h"

namespace measure {

RecordingFailure::RecordingFailure(std::int32_t reportedBytes)
    : std::runtime_error("the recording failed: the device reported " +
                         std::to_string(reportedBytes) + " bytes, not one complete sample pair") {}

namespace {

constexpr std::int16_t Microphone1 = 1;

}  // namespace

void RecordAndAnalyse(RecordingArrays& arrays, std::int16_t microphone) {
  const device::RecordReadBack readBack = device::RecordAndReadBack(arrays.words);
  if (readBack.pairCount == 0) throw RecordingFailure(readBack.reportedBytes);
  analysis::ReadRecording(
      arrays.words, readBack.pairCount,
      microphone == Microphone1 ? analysis::Microphone::One : analysis::Microphone::Two,
      arrays.Signals());
}

}  // namespace measure
