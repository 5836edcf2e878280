// One recording's reading as both programs take it: what each array holds afterwards, for either
// microphone, against the fixed recording's readings (held bit for bit by ExactReadings.inc), and
// a count that does not fit, which changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/RecordedWords.h"
#include "analysis/RecordingReading.h"
#include "tests/analysis/FixedRecording.h"

namespace {

using analysis::Microphone;
using analysis::SignalArray;

// Storage for one reading, all zero at first. Signals() passes the members by position, and five
// of them share a type, so a changed order would still compile and mix up the arrays.
struct Arrays {
  SignalArray mic1{}, mic2{}, analysed{}, recorded{}, spectrum{};
  double timeAmp = 0.0;
  analysis::RecordingSignals Signals() {
    return {mic1, mic2, analysed, recorded, spectrum, timeAmp};
  }
};

class RecordingReading : public testing::TestWithParam<Microphone> {};

TEST_P(RecordingReading, FillsEveryArrayAsTheStepsOfTheRecordHandlerDo) {
  const std::vector<std::int32_t> words = fixedrecording::FixedRecordingWords();
  // Each pair is two words, one per microphone, so the count is half the number of words.
  const auto pairs = static_cast<std::int16_t>(words.size() / 2);
  // make_unique zeroes both arrays, as Arrays does its own, so slots that splitting leaves alone
  // compare equal.
  const auto expectedMics = std::make_unique<std::array<SignalArray, 2>>();
  analysis::SplitRecording(words, pairs, (*expectedMics)[0], (*expectedMics)[1]);
  const int index = GetParam() == Microphone::One ? 0 : 1;
  const fixedrecording::Reading expected = fixedrecording::ReadFixedRecording()[index];

  const auto arrays = std::make_unique<Arrays>();
  // Starting from 7 instead of zero shows whether the reading replaces old contents: a slot of
  // recorded left untouched would differ from the expected samples.
  arrays->recorded.fill(7.0);
  arrays->timeAmp = 7.0;
  analysis::ReadRecording(words, pairs, GetParam(), arrays->Signals());

  // The transform works on the analysed copy: both microphones and the kept samples stay as
  // recorded.
  EXPECT_EQ(arrays->mic1, (*expectedMics)[0]);
  EXPECT_EQ(arrays->mic2, (*expectedMics)[1]);
  EXPECT_EQ(arrays->recorded, (*expectedMics)[index]);
  // Equality here would mean that the transform had not worked on this array.
  EXPECT_NE(arrays->analysed, (*expectedMics)[index]);
  EXPECT_EQ(arrays->timeAmp, expected.TimeAmp);
  // Compares as many bins as Levels holds, 0 to HighestBin; later slots of the spectrum are not
  // looked at.
  EXPECT_TRUE(std::equal(expected.Levels.begin(), expected.Levels.end(), arrays->spectrum.begin()));
}

INSTANTIATE_TEST_SUITE_P(Microphones, RecordingReading,
                         testing::Values(Microphone::One, Microphone::Two),
                         [](const testing::TestParamInfo<Microphone>& info) {
                           return info.param == Microphone::One ? "One" : "Two";
                         });

struct UnfitCase {
  const char* name;
  std::int16_t pairCount;
};

// The test's four words make two pairs. Counts 0 and -1 lie below the valid range, and 3 would
// need six words.
class UnfitPairCount : public testing::TestWithParam<UnfitCase> {};

TEST_P(UnfitPairCount, ThrowsAndLeavesEveryArrayAsItWas) {
  const std::vector<std::int32_t> words = {5, -3, 8, 1};
  const auto arrays = std::make_unique<Arrays>();
  // 3.5 is neither zero nor one of the words, so an array that was cleared or partly filled before
  // the throw would no longer match.
  for (SignalArray* a :
       {&arrays->mic1, &arrays->mic2, &arrays->analysed, &arrays->recorded, &arrays->spectrum})
    a->fill(3.5);
  arrays->timeAmp = 3.5;
  // A copy of the values themselves, so what ReadRecording writes to arrays cannot reach it.
  const auto before = std::make_unique<Arrays>(*arrays);

  EXPECT_THROW(
      analysis::ReadRecording(words, GetParam().pairCount, Microphone::One, arrays->Signals()),
      std::out_of_range);
  EXPECT_EQ(arrays->mic1, before->mic1);
  EXPECT_EQ(arrays->mic2, before->mic2);
  EXPECT_EQ(arrays->analysed, before->analysed);
  EXPECT_EQ(arrays->recorded, before->recorded);
  EXPECT_EQ(arrays->spectrum, before->spectrum);
  EXPECT_EQ(arrays->timeAmp, before->timeAmp);
}

INSTANTIATE_TEST_SUITE_P(Counts, UnfitPairCount,
                         testing::Values(UnfitCase{"NoPair", 0}, UnfitCase{"Negative", -1},
                                         UnfitCase{"BeyondTheWords", 3}),
                         [](const testing::TestParamInfo<UnfitCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
