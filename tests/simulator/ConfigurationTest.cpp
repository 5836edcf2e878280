// The simulator's configuration variables and the version text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "device/QuorvaDll.h"
#include "simulator/SimulatorControl.h"

namespace {

using quorva_sim::Config;
using quorva_sim::Model;

// Builds a configuration from a map in place of the process environment, so no test depends on the
// variables of the machine or leaves any behind. An absent name gives nullopt, while a name set to
// "" gives an empty string; the version text depends on that difference. The map's transparent
// std::less<> lets find take the string_view without building a string.
Config FromVariables(const std::map<std::string, std::string, std::less<>>& variables) {
  return quorva_sim::ConfigFromVariables([&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

// The values that every passed-over text must fall back to. The byte count is unset rather than 0,
// because 0 is itself a count that can be set.
TEST(Configuration, WithoutVariablesIsTheDefaultBench) {
  const Config config = FromVariables({});
  EXPECT_EQ(config.model, Model::Default);
  EXPECT_EQ(config.seed, quorva_sim::DefaultSeed);
  EXPECT_EQ(config.pairsPerRecording, 4095);
  EXPECT_FALSE(config.recordByteCount.has_value());
  EXPECT_EQ(config.versionText, std::optional<std::string>(quorva_sim::DefaultVersionText));
  EXPECT_EQ(config.tracePath, "");
}

// The name must match exactly, case included; a different text selects the default model instead
// of failing.
TEST(Configuration, ChoosesTheModelByName) {
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", "ideal"}}).model, Model::Ideal);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", "default"}}).model, Model::Default);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", "Ideal"}}).model, Model::Default);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_MODEL", ""}}).model, Model::Default);
}

// A text for a numeric variable and the number it should give. 64 bits hold both ends of the
// signed 32-bit range as well as the small seeds used here.
struct NumberCase {
  std::string text;
  std::optional<std::int64_t> value;  // nothing: the text is passed over
  friend void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << (c.text.empty() ? "(empty)" : c.text);
  }
};

class SeedVariable : public testing::TestWithParam<NumberCase> {};
TEST_P(SeedVariable, TakesAWholeUnsignedDecimal) {
  const Config config = FromVariables({{"QUORVA_SIM_SEED", GetParam().text}});
  EXPECT_EQ(config.seed, GetParam().value ? static_cast<std::uint64_t>(*GetParam().value)
                                          : quorva_sim::DefaultSeed);
}
// The whole text must be digits: a sign, a leading blank or a trailing letter leaves the default
// seed. The last text, about 1e20, exceeds the largest 64-bit value of about 1.8e19 and must be
// passed over, not wrapped or clamped.
INSTANTIATE_TEST_SUITE_P(Texts, SeedVariable,
                         testing::Values(NumberCase{"0", 0}, NumberCase{"42", 42},
                                         NumberCase{"-1", std::nullopt},
                                         NumberCase{"12x", std::nullopt},
                                         NumberCase{"", std::nullopt},
                                         NumberCase{" 7", std::nullopt},
                                         NumberCase{"99999999999999999999", std::nullopt}));

class PairsVariable : public testing::TestWithParam<NumberCase> {};
TEST_P(PairsVariable, TakesWhatOneReadBackCanHold) {
  const Config config = FromVariables({{"QUORVA_SIM_PAIRS", GetParam().text}});
  EXPECT_EQ(config.pairsPerRecording, GetParam().value.value_or(4095));
}
// A pair is two words, so 5000 pairs fill the 10000 words one read-back can take and 5001 would
// need 10002. 0 is accepted and gives an empty recording. 2147483648 is one past the signed 32-bit
// range, so a parser that narrowed it first could mistake it for another number.
INSTANTIATE_TEST_SUITE_P(Texts, PairsVariable,
                         testing::Values(NumberCase{"0", 0}, NumberCase{"1", 1},
                                         NumberCase{"4096", 4096}, NumberCase{"5000", 5000},
                                         NumberCase{"5001", std::nullopt},
                                         NumberCase{"-1", std::nullopt},
                                         NumberCase{"4k", std::nullopt},
                                         NumberCase{"2147483648", std::nullopt}));

class RxBytesVariable : public testing::TestWithParam<NumberCase> {};
TEST_P(RxBytesVariable, TakesAnySigned32BitCount) {
  const Config config = FromVariables({{"QUORVA_SIM_RX_BYTES", GetParam().text}});
  // The cast gives both arms of the conditional one type, so a passed-over text is expected to
  // leave the count unset.
  EXPECT_EQ(config.recordByteCount,
            GetParam().value
                ? std::optional<std::int32_t>(static_cast<std::int32_t>(*GetParam().value))
                : std::nullopt);
}
// Negative and oversized counts are accepted on purpose of the variable's range: both ends of the
// signed 32-bit range are taken, and only the value one past the top is passed over.
INSTANTIATE_TEST_SUITE_P(Texts, RxBytesVariable,
                         testing::Values(NumberCase{"0", 0}, NumberCase{"6", 6},
                                         NumberCase{"32767", 32767}, NumberCase{"-2", -2},
                                         NumberCase{"2147483647", 2147483647},
                                         NumberCase{"-2147483648", -2147483648LL},
                                         NumberCase{"2147483648", std::nullopt},
                                         NumberCase{"six", std::nullopt},
                                         NumberCase{"", std::nullopt}));

// Neither text is trimmed, split at blanks or re-encoded; the byte 0xe9 comes through unchanged.
// For the version, "-" alone means no text at all (a null pointer from QV_DLLVer), while an empty
// value means an empty string.
TEST(Configuration, TakesTheVersionTextAndTheTracePathAsTheyStand) {
  const Config config =
      FromVariables({{"QUORVA_SIM_VERSION", "Bench 7 \xe9"}, {"QUORVA_SIM_TRACE", "/tmp/a b.txt"}});
  EXPECT_EQ(config.versionText, std::optional<std::string>("Bench 7 \xe9"));
  EXPECT_EQ(config.tracePath, "/tmp/a b.txt");
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_VERSION", "-"}}).versionText, std::nullopt);
  EXPECT_EQ(FromVariables({{"QUORVA_SIM_VERSION", ""}}).versionText,
            std::optional<std::string>(""));
}

// A fault or calibration setting's text and what it changes from the default configuration;
// no change: the text is malformed or out of range and is passed over as a whole.
struct SettingCase {
  std::string variable;
  std::string text;
  std::function<void(Config&)> change;
  friend void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.variable << "=" << (c.text.empty() ? "(empty)" : c.text);
  }
};

class FaultAndCalibrationSetting : public testing::TestWithParam<SettingCase> {};
TEST_P(FaultAndCalibrationSetting, IsTakenWhole) {
  // Starts from the defaults and applies only the case's change. Comparing whole configurations,
  // not just the one field, also catches a setting that spills over into the other channel.
  Config expected;
  // A passed-over case holds an empty function, and calling one would throw
  // std::bad_function_call.
  if (GetParam().change) GetParam().change(expected);
  EXPECT_TRUE(FromVariables({{GetParam().variable, GetParam().text}}) == expected);
}

// A case whose text is accepted; `change` makes the same edit to a default configuration by hand.
SettingCase Taken(std::string variable, std::string text, std::function<void(Config&)> change) {
  return {std::move(variable), std::move(text), std::move(change)};
}
// A case whose text must leave the configuration at its defaults; the {} is the empty function
// that the test skips.
SettingCase PassedOver(std::string variable, std::string text) {
  return {std::move(variable), std::move(text), {}};
}

// The form is channel:dB, with items separated by commas in either order; channel 1 is index 0. 60
// is taken and 60.5 is not. One bad item discards the whole list: "1:-3," does not keep its valid
// first item, and a channel named twice is refused rather than letting the last one win. nan and
// inf are refused although common number parsers accept them.
INSTANTIATE_TEST_SUITE_P(
    PathGain, FaultAndCalibrationSetting,
    testing::Values(
        Taken("QUORVA_SIM_PATH_GAIN", "1:-3", [](Config& c) { c.channelFaults[0].gainDb = -3; }),
        Taken("QUORVA_SIM_PATH_GAIN", "2:1.5,1:-2",
              [](Config& c) {
                c.channelFaults[0].gainDb = -2;
                c.channelFaults[1].gainDb = 1.5;
              }),
        Taken("QUORVA_SIM_PATH_GAIN", "2:60", [](Config& c) { c.channelFaults[1].gainDb = 60; }),
        PassedOver("QUORVA_SIM_PATH_GAIN", "2:60.5"),
        PassedOver("QUORVA_SIM_PATH_GAIN", "1:-3,1:2"), PassedOver("QUORVA_SIM_PATH_GAIN", "3:1"),
        PassedOver("QUORVA_SIM_PATH_GAIN", "0:1"), PassedOver("QUORVA_SIM_PATH_GAIN", "1:"),
        PassedOver("QUORVA_SIM_PATH_GAIN", "1:-3,"), PassedOver("QUORVA_SIM_PATH_GAIN", ""),
        PassedOver("QUORVA_SIM_PATH_GAIN", "1:nan"), PassedOver("QUORVA_SIM_PATH_GAIN", "1:inf"),
        PassedOver("QUORVA_SIM_PATH_GAIN", "1: -3"), PassedOver("QUORVA_SIM_PATH_GAIN", "1:-3:0"),
        PassedOver("QUORVA_SIM_PATH_GAIN", "1:+3"), PassedOver("QUORVA_SIM_PATH_GAIN", "1:3dB")));

// The form is channel:centre in Hz:gain in dB:width in octaves. The centre must lie above 0 and
// reaches 12000 Hz, half the 24000 Hz sample rate; the width must lie above 0 and reaches 10. A
// zero width has to be refused because the resonance's shape divides by it.
INSTANTIATE_TEST_SUITE_P(
    Resonance, FaultAndCalibrationSetting,
    testing::Values(
        Taken("QUORVA_SIM_RESONANCE", "1:1000:-6:1",
              [](Config& c) { c.channelFaults[0].resonances = {{1000, -6, 1}}; }),
        Taken("QUORVA_SIM_RESONANCE", "1:1000:-6:1,2:250:2:0.5,1:4000.5:3:2",
              [](Config& c) {
                // Unlike a path gain, a resonance may repeat its channel. Channel 1's two keep the
                // order of the text even with channel 2's between them, which matters because the
                // lists are compared in order.
                c.channelFaults[0].resonances = {{1000, -6, 1}, {4000.5, 3, 2}};
                c.channelFaults[1].resonances = {{250, 2, 0.5}};
              }),
        Taken("QUORVA_SIM_RESONANCE", "2:12000:-60:10",
              [](Config& c) { c.channelFaults[1].resonances = {{12000, -60, 10}}; }),
        PassedOver("QUORVA_SIM_RESONANCE", "1:0:-6:1"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:12000.5:-6:1"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-6:0"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-6:-1"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-6:10.5"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-61:1"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-6"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-6:1,"),
        PassedOver("QUORVA_SIM_RESONANCE", "1:1000:-6:1;2:1000:-6:1")));

// The form is channel:percent. 100 is taken, 101 and negative figures are not, and each channel
// may appear once.
INSTANTIATE_TEST_SUITE_P(
    Distortion, FaultAndCalibrationSetting,
    testing::Values(
        Taken("QUORVA_SIM_DISTORTION", "1:1",
              [](Config& c) { c.channelFaults[0].addedSecondHarmonicPercent = 1; }),
        Taken("QUORVA_SIM_DISTORTION", "2:100,1:0.25",
              [](Config& c) {
                c.channelFaults[0].addedSecondHarmonicPercent = 0.25;
                c.channelFaults[1].addedSecondHarmonicPercent = 100;
              }),
        PassedOver("QUORVA_SIM_DISTORTION", "1:-1"), PassedOver("QUORVA_SIM_DISTORTION", "1:101"),
        PassedOver("QUORVA_SIM_DISTORTION", "1:1,1:2"), PassedOver("QUORVA_SIM_DISTORTION", "1%")));

// The dead microphone is a single number, 1 or 2, so a list such as "1,2" is refused and this
// variable silences one microphone at most. The spread is a bare figure in dB from which a
// negative value, one above 10 or a trailing unit is refused.
INSTANTIATE_TEST_SUITE_P(
    DeadMicrophoneAndSpread, FaultAndCalibrationSetting,
    testing::Values(
        Taken("QUORVA_SIM_DEAD_MIC", "1", [](Config& c) { c.deadMicrophones[0] = true; }),
        Taken("QUORVA_SIM_DEAD_MIC", "2", [](Config& c) { c.deadMicrophones[1] = true; }),
        PassedOver("QUORVA_SIM_DEAD_MIC", "0"), PassedOver("QUORVA_SIM_DEAD_MIC", "3"),
        PassedOver("QUORVA_SIM_DEAD_MIC", "1,2"), PassedOver("QUORVA_SIM_DEAD_MIC", ""),
        Taken("QUORVA_SIM_UNIT_SPREAD", "0.5", [](Config& c) { c.unitSpreadDb = 0.5; }),
        Taken("QUORVA_SIM_UNIT_SPREAD", "10", [](Config& c) { c.unitSpreadDb = 10; }),
        PassedOver("QUORVA_SIM_UNIT_SPREAD", "-0.1"), PassedOver("QUORVA_SIM_UNIT_SPREAD", "10.5"),
        PassedOver("QUORVA_SIM_UNIT_SPREAD", "0.5 dB")));

// The form is microphone:level in dB SPL:frequency in whole Hz, for one calibrator only. The
// frequency stops at 11999, short of the 12000 a resonance may have: at half the sample rate, a
// sine starting at phase 0 would be sampled only at its zero crossings. The level reaches 140.
INSTANTIATE_TEST_SUITE_P(
    Calibrator, FaultAndCalibrationSetting,
    testing::Values(
        Taken("QUORVA_SIM_CALIBRATOR", "1:94:1000",
              [](Config& c) { c.calibrators[0] = quorva_sim::Calibrator{94, 1000}; }),
        Taken("QUORVA_SIM_CALIBRATOR", "2:113.8:250",
              [](Config& c) { c.calibrators[1] = quorva_sim::Calibrator{113.8, 250}; }),
        Taken("QUORVA_SIM_CALIBRATOR", "1:140:11999",
              [](Config& c) { c.calibrators[0] = quorva_sim::Calibrator{140, 11999}; }),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:94:1000.5"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:94:12000"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:94:0"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:-1:1000"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:140.5:1000"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "3:94:1000"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:94"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:94:1000:1"),
        PassedOver("QUORVA_SIM_CALIBRATOR", "1:94:1000,2:94:1000")));

// The same list form as the path gain. A repeated microphone is refused even when both items
// agree, so the check is on the number and not on a conflict of values.
INSTANTIATE_TEST_SUITE_P(
    MicrophoneOffset, FaultAndCalibrationSetting,
    testing::Values(
        Taken("QUORVA_SIM_MIC_OFFSET", "1:-0.8", [](Config& c) { c.microphoneOffsetDb[0] = -0.8; }),
        Taken("QUORVA_SIM_MIC_OFFSET", "1:-0.8,2:0.3",
              [](Config& c) { c.microphoneOffsetDb = {-0.8, 0.3}; }),
        PassedOver("QUORVA_SIM_MIC_OFFSET", "2:0.3,2:0.3"),
        PassedOver("QUORVA_SIM_MIC_OFFSET", "1:-0.8x"),
        PassedOver("QUORVA_SIM_MIC_OFFSET", "1:-60.1")));

// Nearly all settings go to channel 2 and the dead microphone is 1, so a mixed-up index or one
// setting overwriting another shows as a mismatch.
TEST(Configuration, TakesEveryFaultAndCalibrationSettingTogether) {
  const Config config = FromVariables({{"QUORVA_SIM_PATH_GAIN", "2:-1"},
                                       {"QUORVA_SIM_RESONANCE", "2:2000:-2:0.5"},
                                       {"QUORVA_SIM_DISTORTION", "2:3"},
                                       {"QUORVA_SIM_DEAD_MIC", "1"},
                                       {"QUORVA_SIM_UNIT_SPREAD", "0.3"},
                                       {"QUORVA_SIM_CALIBRATOR", "2:94:1000"},
                                       {"QUORVA_SIM_MIC_OFFSET", "2:-0.8"}});
  // Both the gain and the resonance and the distortion belong to one ChannelFault, so three
  // variables must each fill their own field without resetting the others.
  const quorva_sim::ChannelFault expectedFault{
      .gainDb = -1, .resonances = {{2000, -2, 0.5}}, .addedSecondHarmonicPercent = 3};
  EXPECT_TRUE(config.channelFaults[1] == expectedFault);
  EXPECT_TRUE(config.channelFaults[0] == quorva_sim::ChannelFault{});
  EXPECT_EQ(config.deadMicrophones, (std::array<bool, 2>{true, false}));
  // Exact equality requires the text to be read to the same double as the literal 0.3.
  EXPECT_EQ(config.unitSpreadDb, 0.3);
  EXPECT_FALSE(config.calibrators[0].has_value());
  EXPECT_TRUE(config.calibrators[1] == (quorva_sim::Calibrator{94, 1000}));
  EXPECT_EQ(config.microphoneOffsetDb, (std::array<double, 2>{0, -0.8}));
}

// A version text to configure; nullopt stands for a null pointer and prints as "(null)", apart
// from the empty text.
struct VersionCase {
  std::optional<std::string> text;
  friend void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << (!c.text ? "(null)" : c.text->empty() ? "(empty)" : *c.text);
  }
};

class VersionText : public testing::TestWithParam<VersionCase> {};
TEST_P(VersionText, IsWhatQvDllVerReturns) {
  Config config;
  config.versionText = GetParam().text;
  quorva_sim::ResetDevice(config);
  const char* version = QV_DLLVer();
  if (!GetParam().text) {
    EXPECT_EQ(version, nullptr);
  } else {
    // Stops the case at a null pointer. The comparison after it is of characters, since the device
    // may return its own copy at another address.
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, GetParam().text->c_str());
  }
  // Exactly one line is expected, so the call is logged even when it returns null, and ResetDevice
  // must have cleared what earlier cases logged.
  EXPECT_EQ(quorva_sim::CallLog(), std::vector<std::string>{"QV_DLLVer"});
}
INSTANTIATE_TEST_SUITE_P(Texts, VersionText,
                         testing::Values(VersionCase{std::string(quorva_sim::DefaultVersionText)},
                                         VersionCase{std::string("Bench 7")},
                                         VersionCase{std::string("")}, VersionCase{std::nullopt}));

}  // namespace
