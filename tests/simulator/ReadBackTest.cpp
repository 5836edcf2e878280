// Reading a recording back: the byte count function 201 reports, the words QV_GetIntArray
// hands out, and the replies tests can force.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "simulator/SimulatorControl.h"
#include "tests/simulator/SimulatorTestSupport.h"

using device::RecordFunction;
using device::ToneFunction;

namespace {

using namespace simtest;

// Fills the buffer before a read, so that words the DLL left alone differ from the zeros it writes
// past a recording's end.
constexpr std::int32_t Untouched = 0x55555555;

class ReadBack : public testing::Test {
 protected:
  // Called by each test instead of SetUp, because the number of pairs differs. The reset also
  // drops the previous recording, which lets a test call this in a loop.
  void Start(std::int32_t pairs) {
    quorva_sim::ResetDevice(IdealConfig(pairs));
    LoadProgramFile("Calib102.OUT");
    SendFrequency(1, 750);
    SendFrequency(2, 1500);
    SendTone(10000, 10000);
  }

  // Refills and returns the same member array each time, so a reference from an earlier call sees
  // the new contents too.
  ArrayIntType& Buffer() {
    std::fill(std::begin(words_), std::end(words_), Untouched);
    return words_;
  }

  ArrayIntType words_{};
};

// A pair is two words of four bytes: 4095 pairs give 32760 bytes, and 5000 give 40000, more than a
// signed 16-bit count could hold.
TEST_F(ReadBack, ReportsEightBytesPerPairOfTheLastRecording) {
  for (const std::int32_t pairs : {4095, 1, 0, 4096, 5000}) {
    SCOPED_TRACE(pairs);
    Start(pairs);
    EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 0) << "before the first recording";
    QV_DSPFuncTx(RecordFunction, 0);
    EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 8 * pairs);
    EXPECT_EQ(quorva_sim::LastRecording().size(), 2u * static_cast<std::size_t>(pairs));
    EXPECT_EQ(QV_DSPFuncRx(ToneFunction), 0) << "no other function has bytes ready";
  }
}

// The array takes 10000 words, or 5000 pairs. Larger settings are cut to that, and a negative one
// records nothing.
TEST_F(ReadBack, RecordsNoMoreThanOneReadBackCanHold) {
  for (const auto& [configured, pairs] :
       {std::pair{INT32_MAX, 5000}, std::pair{5001, 5000}, std::pair{-5, 0}}) {
    SCOPED_TRACE(configured);
    Start(configured);
    QV_DSPFuncTx(RecordFunction, 0);
    EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 8 * pairs);
  }
}

TEST_F(ReadBack, CopiesTheWordsAskedForWithZerosPastTheEnd) {
  Start(3);
  QV_DSPFuncTx(RecordFunction, 0);
  // A copy, to compare both reads with the same words.
  const std::vector<std::int32_t> recording = quorva_sim::LastRecording();
  ArrayIntType& words = Buffer();
  EXPECT_EQ(QV_GetIntArray(&words, 10), 10);
  EXPECT_TRUE(std::equal(recording.begin(), recording.end(), words));
  // Microphone 2 comes first in a pair, so index 3 is microphone 1 in the second pair.
  EXPECT_NE(words[3], 0) << "microphone 1 hears channel 1";
  // Three pairs fill words 0 to 5; the other four of the ten asked for must be zero.
  EXPECT_EQ((std::vector<std::int32_t>(words + 6, words + 10)), std::vector<std::int32_t>(4, 0));
  EXPECT_EQ(words[10], Untouched) << "nothing past the count";

  ArrayIntType& few = Buffer();
  EXPECT_EQ(QV_GetIntArray(&few, 4), 4);
  EXPECT_TRUE(std::equal(recording.begin(), recording.begin() + 4, few));
  EXPECT_EQ(few[4], Untouched);
}

// 4095 pairs give 8190 words, so the last 1810 of the 10000 must be zeros.
TEST_F(ReadBack, FillsTheWholeArrayOnTheLargestCount) {
  Start(4095);
  QV_DSPFuncTx(RecordFunction, 0);
  ArrayIntType& words = Buffer();
  EXPECT_EQ(QV_GetIntArray(&words, 10000), 10000);
  EXPECT_TRUE(
      std::equal(quorva_sim::LastRecording().begin(), quorva_sim::LastRecording().end(), words));
  EXPECT_TRUE(std::all_of(words + 8190, words + 10000, [](std::int32_t w) { return w == 0; }));
}

// A refused count must leave the buffer as it was, not filled in part. 10001 is the first count
// above the array.
TEST_F(ReadBack, RefusesANegativeCountACountAboveTheArrayAndANullAddress) {
  Start(4095);
  QV_DSPFuncTx(RecordFunction, 0);
  for (const std::int32_t count : {-1, -8190, 10001, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(count);
    ArrayIntType& words = Buffer();
    EXPECT_EQ(QV_GetIntArray(&words, count), -1);
    EXPECT_TRUE(std::all_of(std::begin(words), std::end(words),
                            [](std::int32_t w) { return w == Untouched; }));
  }
  EXPECT_EQ(QV_GetIntArray(nullptr, 8190), -1);
}

// Zeros, not Untouched, show that the read writes the words even with nothing recorded.
TEST_F(ReadBack, WithoutARecordingGivesZeros) {
  Start(4095);
  ArrayIntType& words = Buffer();
  QV_GetIntArray(&words, 8190);
  EXPECT_TRUE(std::all_of(words, words + 8190, [](std::int32_t w) { return w == 0; }));
}

// The injected words are taken as they are, even an odd number of them: three words report 12
// bytes, and the fourth word read is zero.
TEST_F(ReadBack, AnInjectedRecordingTakesTheNextRecordingsPlace) {
  Start(4095);
  quorva_sim::InjectNextRecording({7, -8, 9});
  QV_DSPFuncTx(ToneFunction, 8);  // not a recording: the injection waits
  QV_DSPFuncTx(RecordFunction, 0);
  EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 12);
  ArrayIntType& words = Buffer();
  QV_GetIntArray(&words, 4);
  EXPECT_EQ((std::vector<std::int32_t>(words, words + 4)),
            (std::vector<std::int32_t>{7, -8, 9, 0}));

  QV_DSPFuncTx(RecordFunction, 0);
  EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 32760) << "the next one is recorded again";
}

// The forced count is reported unchanged, even when negative or not a multiple of 8. It replaces
// only the reply, so lifting it shows the true 32760 for the same recording.
TEST_F(ReadBack, AForcedByteCountReplacesTheRecordingsOwn) {
  for (const std::int32_t bytes : {0, 2, 6, 32767, 32768, -4, INT32_MIN}) {
    SCOPED_TRACE(bytes);
    Start(4095);
    quorva_sim::ForceRecordByteCount(bytes);
    QV_DSPFuncTx(RecordFunction, 0);
    EXPECT_EQ(QV_DSPFuncRx(RecordFunction), bytes);
    EXPECT_EQ(quorva_sim::LastRecording().size(), 8190u) << "the recording itself is made";
    quorva_sim::ForceRecordByteCount(std::nullopt);
    EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 32760);
  }
}

// Here the count is set through the configuration at reset, and it affects the reply for the
// record function alone.
TEST(ForcedByteCount, IsReportedAlsoWithoutAProgram) {
  quorva_sim::Config config = IdealConfig();
  config.recordByteCount = 6;
  quorva_sim::ResetDevice(config);
  EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 6);
  EXPECT_EQ(QV_DSPFuncRx(ToneFunction), 0);
}

}  // namespace
