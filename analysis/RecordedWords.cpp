/*
 * Separates interleaved microphone words into two signals in two passes, the first copying and
 * summing, the second subtracting each mean and scaling.
 */
#include "analysis/RecordedWords.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "conversions/RecordedWordLayout.h"

using conversions::Microphone1Word;
using conversions::Microphone2Word;
using conversions::WordsPerPair;

namespace analysis {

void SplitRecording(std::span<const std::int32_t> words, std::int16_t pairCount, SignalArray& mic1,
                    SignalArray& mic2) {
  // Checked before the first write, so a throw leaves both signals untouched; a count of at least
  // 1 also keeps the means from dividing by zero.
  if (pairCount < 1 || static_cast<std::size_t>(pairCount) * WordsPerPair > words.size() ||
      pairCount > SignalSlots)
    throw std::out_of_range(std::to_string(pairCount) + " pairs do not fit the recording");
  std::fill(mic1.begin(), mic1.end(), 0.0);
  std::fill(mic2.begin(), mic2.end(), 0.0);
  double sum1 = 0.0, sum2 = 0.0;
  for (int p = 0; p < pairCount; ++p) {
    mic2[p] = words[WordsPerPair * p + Microphone2Word];
    mic1[p] = words[WordsPerPair * p + Microphone1Word];
    sum1 += mic1[p];
    sum2 += mic2[p];
  }
  const double mean1 = sum1 / pairCount;
  const double mean2 = sum2 / pairCount;
  // Samples 10, 20 and 30 have mean 20 and become -10, 0 and 10 before scaling.
  for (int j = 0; j < pairCount; ++j) {
    mic1[j] = (mic1[j] - mean1) * RecordedSampleScale;
    mic2[j] = (mic2[j] - mean2) * RecordedSampleScale;
  }
}

}  // namespace analysis
