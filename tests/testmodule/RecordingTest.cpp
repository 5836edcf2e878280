// The record handler against the simulated device: the byte count and what it allows, the
// interleave, the offset removal and scale, what a failed recording leaves, the FFT table, and
// the levels and distortion read end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "device/ReadBack.h"
#include "simulator/SimulatorControl.h"
#include "testmodule/Analysis.h"
#include "testmodule/ProgramState.h"
#include "testmodule/Recording.h"
#include "testmodule/Settings.h"
#include "tests/testmodule/CaseNames.h"
#include "tests/testmodule/TestModuleFixture.h"

namespace {

using case_names::PrintTo;

// Words of a recording: pair p holds microphone 2's value, then microphone 1's.
std::vector<std::int32_t> Interleaved(const std::vector<std::int32_t>& mic2,
                                      const std::vector<std::int32_t>& mic1) {
  std::vector<std::int32_t> words;
  for (std::size_t p = 0; p < mic1.size(); ++p) {
    words.push_back(mic2[p]);
    words.push_back(mic1[p]);
  }
  return words;
}

std::vector<std::int32_t> Ramp(int count, std::int32_t start, std::int32_t step) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = start + i * step;
  return values;
}

class Recording : public StartedForm {
 protected:
  // Records `words` with the byte count `reported`, or the words' own count.
  void Record(std::vector<std::int32_t> words, std::optional<std::int32_t> reported = {}) {
    const auto bytes = static_cast<std::int32_t>(words.size() * sizeof(std::int32_t));
    quorva_sim::InjectNextRecording(std::move(words));
    quorva_sim::ForceRecordByteCount(reported.value_or(bytes));
    form_->Button3.Click();
  }
  static bool AllZero(const SignalArray& a, int from) {
    return std::all_of(a.begin() + from, a.end(), [](double v) { return v == 0.0; });
  }
};

struct CountCase {
  const char* name;
  std::int32_t reportedBytes;
  std::int16_t wordCount;
  std::int16_t pairCount;
};

class RecordingCounts : public Recording, public testing::WithParamInterface<CountCase> {};

TEST_P(RecordingCounts, TheByteCountDecidesTheWordsFetchedAndThePairsUsed) {
  const CountCase& c = GetParam();
  EXPECT_EQ(device::WordCountOf(c.reportedBytes), c.wordCount);
  EXPECT_EQ(device::PairCountOf(c.wordCount), c.pairCount);

  Record(Interleaved(Ramp(4096, 10, 3), Ramp(4096, -7, 5)), c.reportedBytes);
  const Calls calls = CallsMade();
  const Calls expectedStart = {"QV_DSPFuncTx 201 0",
                               "QV_DSPFuncRx 201 " + std::to_string(c.reportedBytes)};
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 2), expectedStart);
  EXPECT_EQ(clock_.Pauses().back(), device::RecordPauseMs);
  EXPECT_EQ(clock_.Pauses().size(), 2u) << "the start-up's pause, then the recording's";
  EXPECT_EQ(DisplayMode, DisplayedResult::Recording);
  if (c.pairCount == 0) {
    EXPECT_EQ(messages_.Messages(), std::vector<std::string>{ReadErrorMessage});
    EXPECT_EQ(calls.size(), 2u) << "no words are fetched";
    EXPECT_TRUE(AllZero(Spectrum, 0));
  } else {
    EXPECT_TRUE(messages_.Messages().empty());
    EXPECT_EQ(calls.at(2), "QV_GetIntArray " + std::to_string(c.wordCount));
    // Microphone 1 rises by 5 a pair: after the mean is gone, slot j holds (j - mean) * 5 * 2000.
    const double middle = (c.pairCount - 1) / 2.0;
    EXPECT_EQ(Mic1Data[0], (0 - middle) * 5 * analysis::RecordedSampleScale);
    EXPECT_EQ(Mic2Data[c.pairCount - 1],
              (c.pairCount - 1 - middle) * 3 * analysis::RecordedSampleScale);
    EXPECT_TRUE(AllZero(Mic1Data, c.pairCount));
    EXPECT_TRUE(AllZero(Mic2Data, c.pairCount));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RecordingCounts,
    testing::Values(CountCase{"OneByte", 1, 0, 0}, CountCase{"TwoBytes", 2, 0, 0},
                    CountCase{"OneWordNoPair", 4, 1, 0},
                    CountCase{"SixBytesRoundToTwoWords", 6, 2, 1}, CountCase{"SevenBytes", 7, 2, 1},
                    CountCase{"OddWordCountUsesCompletePairs", 12, 3, 1},
                    CountCase{"Longest", 32767, 8192, 4096},
                    CountCase{"LowBitsNegative", 40000, -6384, 0},
                    CountCase{"MinusOneWord", -4, -1, 0}, CountCase{"Negative", -32768, -8192, 0}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(Recording, WordZeroOfEachPairIsMicrophoneTwoAndThePlottedMicrophoneIsAnalysed) {
  const std::vector<std::int32_t> mic2 = {1, 3, 1, 3}, mic1 = {10, 20, 30, 40};
  Record(Interleaved(mic2, mic1));
  EXPECT_EQ(Mic1Data[0], -15.0 * analysis::RecordedSampleScale);
  EXPECT_EQ(Mic1Data[3], 15.0 * analysis::RecordedSampleScale);
  EXPECT_EQ(Mic2Data[1], 1.0 * analysis::RecordedSampleScale);
  EXPECT_EQ(RecordedSamples, Mic1Data) << "Plot Mic1 is chosen at start";

  form_->RadioButton2.SetChecked(true);
  Record(Interleaved(mic2, mic1));
  EXPECT_EQ(RecordedSamples, Mic2Data);
}

TEST_F(Recording, AMicrophoneOfConstantWordsGivesZeros) {
  Record(Interleaved(std::vector<std::int32_t>(100, 123456), Ramp(100, 0, 1)));
  EXPECT_TRUE(AllZero(Mic2Data, 0));
}

TEST_F(Recording, AShorterRecordingLeavesNoTraceOfALongerOne) {
  Record(Interleaved(Ramp(4096, 1, 1), Ramp(4096, 1, 1)));
  Record(Interleaved({5, 9}, {7, 8}));
  EXPECT_EQ(Mic1Data[0], -0.5 * analysis::RecordedSampleScale);
  EXPECT_EQ(Mic1Data[1], 0.5 * analysis::RecordedSampleScale);
  EXPECT_TRUE(AllZero(Mic1Data, 2));
  EXPECT_TRUE(AllZero(RecordedSamples, 2));
}

TEST_F(Recording, AnOddWordCountTakesNoWordOfAnEarlierRecording) {
  Record(Interleaved({0, 0, 0}, {0, 0, 999999}));
  // Three words: one complete pair; the third word's pair partner is the earlier 999999.
  Record({4, 6, 8}, 12);
  EXPECT_EQ(Mic1Data[0], 0.0);
  EXPECT_EQ(Mic2Data[0], 0.0);
  EXPECT_TRUE(AllZero(Mic1Data, 1));
}

TEST_F(Recording, AFailedRecordingLeavesThePreviousOne) {
  Record(Interleaved(Ramp(64, 0, 2), Ramp(64, 0, 1)));
  const SignalArray mic1 = Mic1Data, analysis = AnalysisData, spectrum = Spectrum;
  const double timeAmp = TimeAmp;
  Record({}, 2);
  EXPECT_EQ(Mic1Data, mic1);
  EXPECT_EQ(AnalysisData, analysis);
  EXPECT_EQ(Spectrum, spectrum);
  EXPECT_EQ(TimeAmp, timeAmp);
  EXPECT_EQ(DisplayMode, DisplayedResult::Recording);
}

TEST_F(Recording, KeepsTheSamplesAsRecordedWhileTheTransformOverwritesAnalysisData) {
  std::vector<std::int32_t> mic1(4095, 0);
  mic1[500] = 4095;  // one sample stands out; the mean is 1
  Record(Interleaved(std::vector<std::int32_t>(4095, 0), mic1));
  EXPECT_EQ(RecordedSamples[500], 4094.0 * analysis::RecordedSampleScale);
  EXPECT_EQ(RecordedSamples[0], -1.0 * analysis::RecordedSampleScale);
  EXPECT_NE(AnalysisData, RecordedSamples);
  EXPECT_EQ(TimeAmp, 4094.0 * analysis::RecordedSampleScale);
  EXPECT_EQ(MicSensitivity, 2000.0);
}

TEST_F(Recording, TimeAmpIsThePeakOfSlotsOneTo819Only) {
  std::vector<std::int32_t> mic1(1000, 0);
  mic1[0] = -50000;  // slot 0 is left out
  mic1[819] = 7;
  mic1[820] = 90000;  // beyond slot 819
  Record(Interleaved(std::vector<std::int32_t>(1000, 0), mic1));
  const double mean = (-50000 + 7 + 90000) / 1000.0;
  EXPECT_EQ(TimeAmp, std::fabs((0 - mean) * analysis::RecordedSampleScale));
}

TEST_F(Recording, TimerTicksWhileTheErrorBoxIsOpenStartNoFurtherRecording) {
  quorva_sim::ForceRecordByteCount(0);
  form_->RecordCont.SetChecked(true);
  MessageRecorder boxes([this] {
    for (int tick = 0; tick < 3; ++tick) form_->Timer1Timer();
  });
  form_->Timer1Timer();
  EXPECT_EQ(boxes.Messages(), std::vector<std::string>{ReadErrorMessage});
  const Calls calls = CallsMade();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "QV_DSPFuncTx 201 0"), 1);
  EXPECT_FALSE(RecordingInProgress);
  form_->Timer1Timer();
  EXPECT_EQ(boxes.Messages().size(), 2u) << "the next tick after the box records again";
}

TEST_F(Recording, TheFftTableListsBinsZeroTo4095OnThePanelAt20) {
  for (int i = 0; i <= analysis::HighestBin; ++i) Spectrum[i] = -94.0 + i / 100.0;
  Spectrum[341] = 85.314;
  form_->ShowTable1.Click();
  ASSERT_EQ(form_->ListBox1.Count(), 4096);
  EXPECT_EQ(form_->ListBox1.Item(0), "   0.00 Hz   -94.00dB SPL");
  EXPECT_EQ(form_->ListBox1.Item(341), " 999.02 Hz    85.31dB SPL");
  EXPECT_EQ(form_->ListBox1.Item(4095), "11997.07 Hz   -53.05dB SPL");
  EXPECT_TRUE(form_->Panel3.Visible());
  EXPECT_EQ(form_->Panel3.Left(), ResultsPanelLeft);

  // A snapshot: a second choice lists the spectrum anew, not twice.
  Spectrum[0] = 1.0;
  form_->ShowTable1.Click();
  EXPECT_EQ(form_->ListBox1.Count(), 4096);
  EXPECT_EQ(form_->ListBox1.Item(0), "   0.00 Hz     1.00dB SPL");
  form_->Button7.Click();
  EXPECT_FALSE(form_->Panel3.Visible());
  EXPECT_EQ(form_->ListBox1.Count(), 4096);
}

// --- End to end on the simulated bench
// ------------------------------------------------------------

struct ToneCase {
  const char* name;
  const char* frequency;
  int bin;
};

class IdealBench : public TestModuleForm, public testing::WithParamInterface<ToneCase> {
 protected:
  void SetUp() override {
    TestModuleForm::SetUp();
    quorva_sim::Config config;
    config.model = quorva_sim::Model::Ideal;
    quorva_sim::ResetDevice(config);
    Start();
  }
};

TEST_P(IdealBench, AToneOf90DbOnABinReads90) {
  form_->Edit2.SetText("90");
  form_->Edit1.SetText(GetParam().frequency);
  form_->CheckBox1.SetChecked(true);
  form_->Button3.Click();
  EXPECT_NEAR(Spectrum[GetParam().bin], 90.0, 0.05);
  EXPECT_EQ(ReadSpectralMaximum().MaxBin, GetParam().bin);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, IdealBench,
    testing::Values(ToneCase{"Hz750", "750", 256}, ToneCase{"Hz1500", "1500", 512},
                    ToneCase{"Hz3000", "3000", 1024}, ToneCase{"Hz6000", "6000", 2048}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(LevelSpectrumProcedure, SetsMicSensitivityAsEveryConversionToDbSplDoes) {
  ResetProgramState();
  MicSensitivity = 5.0;
  ComputeLevelSpectrum();
  EXPECT_EQ(MicSensitivity, 2000.0);
  EXPECT_EQ(Spectrum[0], -94.0);
}

// Records a 90 dB tone of 750 Hz on channel 1 with the bench given, as the first recording after
// the start, and reads its THD.
DistortionAnalysis FirstThdAt750Hz(const quorva_sim::Config& bench,
                                   std::unique_ptr<TZidodORE>& form) {
  form.reset();
  quorva_sim::ResetDevice(bench);
  form = CreateForm<TZidodORE>();
  form->ShowForm();
  form->Edit2.SetText("90");
  form->Edit1.SetText("750");
  form->CheckBox1.SetChecked(true);
  form->Button3.Click();
  return ReadDistortion({}).value_or(DistortionAnalysis{});
}

TEST_F(TestModuleForm, OnTheDefaultBenchTheThdLineShowsTheLoudspeakersHarmonics) {
  // simulator/README.md: on channel 1 the second and third harmonics lie 40 and 50 dB below the
  // tone, and all of them fall on bins (750 Hz is bin 256), so they alone read as
  // 100 * sqrt(10^-4 + 10^-5) percent. The module's half-filled window adds its own leakage to
  // every bin it sums; that leakage is what the ideal bench (no harmonics) reads at the same
  // phase, L. Bin by bin the amplitudes add as vectors, so by the triangle inequality over the
  // bins counted the reading lies within L of the harmonics' value; the noise floor, 108 dB
  // below the tone in each of the 14 bins, adds less than 0.001 %.
  const double harmonicsAlone =
      100 * std::sqrt(std::pow(10, -40.0 / 10) + std::pow(10, -50.0 / 10));
  quorva_sim::Config ideal;
  ideal.model = quorva_sim::Model::Ideal;
  const double leakage = FirstThdAt750Hz(ideal, form_).DistortionPercent;
  EXPECT_GT(leakage, 0.0);
  EXPECT_LT(leakage, 0.5);
  const double noise = 0.001;

  const DistortionAnalysis measured = FirstThdAt750Hz(quorva_sim::Config{}, form_);
  EXPECT_NEAR(measured.DistortionPercent, harmonicsAlone, leakage + noise);
  EXPECT_EQ(measured.DistortionBins, 14);
  EXPECT_EQ(measured.Line.rfind("         Freq: 750.00Hz SpecAmp:  90.0", 0), 0u) << measured.Line;
  EXPECT_NE(measured.Line.find("dB SPL (THD:    1.0"), std::string::npos) << measured.Line;
}

}  // namespace
