/*
 * Runs one recording through read-back and analysis, and later picks one microphone's raw words
 * out of the same arrays. The pair count kept by the first step bounds the second.
 */
#include "measure/RecordingAnalysis.h"

#include <string>

#include "conversions/RecordedWordLayout.h"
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
  // Microphone 1 is tested for; whatever else is passed counts as microphone 2, here and in
  // MicrophoneWords.
  analysis::ReadRecording(
      arrays.words, readBack.pairCount,
      microphone == Microphone1 ? analysis::Microphone::One : analysis::Microphone::Two,
      arrays.Signals());
  arrays.pairCount = readBack.pairCount;
}

std::vector<std::int32_t> MicrophoneWords(const RecordingArrays& arrays, std::int16_t microphone) {
  const int slot =
      microphone == Microphone1 ? conversions::Microphone1Word : conversions::Microphone2Word;
  std::vector<std::int32_t> words;
  // The words lie pair after pair, so a microphone's next word is WordsPerPair further on, at the
  // same slot.
  for (int pair = 0; pair < arrays.pairCount; ++pair)
    words.push_back(arrays.words[conversions::WordsPerPair * pair + slot]);
  return words;
}

}  // namespace measure
