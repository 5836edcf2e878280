// The DSP functions as every device library decodes them: which program knows which function,
// how many payload bytes each needs, and the words' byte order.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/DspFunctions.h"
#include "quorvadll/DspFunction.h"

using device::BandGainSlots;
using device::BandGainsBytes;
using device::BandGainsFunction;
using device::Channel1FrequencyFunction;
using device::Channel2FrequencyFunction;
using device::RecordFunction;
using device::ToneFunction;

namespace {

using quorva_dll::DecodeDspFunction;
using quorva_dll::DspCommand;
using quorva_dll::Program;

// One row of the table below. The staged bytes and the claimed count are kept apart so that a row
// can make them disagree, as a caller of the library can. The single parameterized test hands both
// to the decoder and compares the outcome with the expected command.
struct DecodeCase {
  std::string name;
  Program program;
  std::int32_t code;
  std::vector<std::uint8_t> staged;
  // What the caller claims to have staged, not the size of the vector: rows use 7 against 8 bytes,
  // 8 against 7, and -1.
  std::int32_t count;
  // Empty when the decoder must give no command for this program, code and payload.
  std::optional<DspCommand> expected;
};

// GoogleTest finds this by argument-dependent lookup and names the failing row with it instead of
// dumping the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DspFunctionDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(DspFunctionDecoding, GivesWhatTheFunctionAsksOrNothing) {
  const DecodeCase& c = GetParam();
  // An empty optional equals only another empty one, so a row expecting nothing fails on whatever
  // command comes back.
  EXPECT_EQ(DecodeDspFunction(c.program, c.code, c.staged, c.count), c.expected);
}

// 1000, -2 and 0x7fffffff, least significant byte first.
const std::vector<std::uint8_t> Amplitudes = {0xe8, 0x03, 0x00, 0x00, 0xfe, 0xff, 0xff, 0xff};
// Shows a wrong byte order at once: read most significant byte first, these bytes would be
// 0xffffff7f, which is -129.
const std::vector<std::uint8_t> Frequency = {0xff, 0xff, 0xff, 0x7f};

// Four bytes per slot with the slot number lowest, so a swapped or skipped slot changes a word.
// Slot 3 gives 03 01 00 80. The 8-bit counter needs BandGainSlots to be at most 255, or the loop
// would not end.
std::vector<std::uint8_t> BandGainBytes() {
  std::vector<std::uint8_t> bytes;
  for (std::uint8_t slot = 0; slot < BandGainSlots; ++slot) {
    bytes.insert(bytes.end(), {slot, 0x01, 0x00, 0x80});
  }
  return bytes;
}

// The words BandGainBytes() stands for, so the two must change together. Slot 3 is 0x80000103; the
// set top bit makes each gain negative, slot 0 being -2147483392. They are put together unsigned
// and cast last.
quorva_dll::SetBandGains BandGainWords() {
  quorva_dll::SetBandGains gains;
  for (std::int32_t slot = 0; slot < BandGainSlots; ++slot) {
    gains.gains[static_cast<std::size_t>(slot)] =
        static_cast<std::int32_t>(0x80000100U | static_cast<std::uint32_t>(slot));
  }
  return gains;
}

// Payload functions appear at their exact length and one byte short, and functions are also tried
// on the program that lacks them. Surplus bytes are ignored: a count of 10 still gives the
// amplitudes from the first 8. Channels 1 and 2 decode to indexes 0 and 1. Row names become test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Functions, DspFunctionDecoding,
    testing::Values(
        DecodeCase{"Amplitudes", Program::Calibration, ToneFunction, Amplitudes, 8,
                   quorva_dll::SetAmplitudes{{1000, -2}}},
        DecodeCase{"AmplitudesFromTheFirstBytesOfALongerPayload",
                   Program::Calibration,
                   ToneFunction,
                   {0xe8, 0x03, 0, 0, 0xfe, 0xff, 0xff, 0xff, 9, 9},
                   10,
                   quorva_dll::SetAmplitudes{{1000, -2}}},
        DecodeCase{"AmplitudesShortOfOneByte", Program::Calibration, ToneFunction, Amplitudes, 7,
                   std::nullopt},
        DecodeCase{"AmplitudesCountBeyondTheStagedBytes",
                   Program::Calibration,
                   ToneFunction,
                   {0xe8, 0x03, 0, 0, 0xfe, 0xff, 0xff},
                   8,
                   std::nullopt},
        DecodeCase{"AmplitudesNegativeCount", Program::Calibration, ToneFunction, Amplitudes, -1,
                   std::nullopt},
        DecodeCase{"Channel1Frequency", Program::Calibration, Channel1FrequencyFunction, Frequency,
                   4, quorva_dll::SetFrequency{0, 0x7fffffff}},
        DecodeCase{"Channel2Frequency", Program::Calibration, Channel2FrequencyFunction, Frequency,
                   4, quorva_dll::SetFrequency{1, 0x7fffffff}},
        DecodeCase{"FrequencyShortOfOneByte", Program::Calibration, Channel2FrequencyFunction,
                   Frequency, 3, std::nullopt},
        DecodeCase{"RecordWithoutPayload",
                   Program::Calibration,
                   RecordFunction,
                   {},
                   0,
                   quorva_dll::StartRecording{}},
        DecodeCase{"BandGains", Program::BandPass, BandGainsFunction, BandGainBytes(),
                   BandGainsBytes, BandGainWords()},
        DecodeCase{"BandGainsShortOfOneByte", Program::BandPass, BandGainsFunction, BandGainBytes(),
                   BandGainsBytes - 1, std::nullopt},
        DecodeCase{"ACalibrationFunctionOnTheBandPassProgram", Program::BandPass, ToneFunction,
                   Amplitudes, 8, std::nullopt},
        DecodeCase{
            "RecordOnTheBandPassProgram", Program::BandPass, RecordFunction, {}, 0, std::nullopt},
        DecodeCase{"BandGainsOnTheCalibrationProgram", Program::Calibration, BandGainsFunction,
                   BandGainBytes(), BandGainsBytes, std::nullopt},
        DecodeCase{"AnUnknownCode", Program::Calibration, 102, Amplitudes, 8, std::nullopt},
        DecodeCase{"NoProgram", Program::None, RecordFunction, {}, 0, std::nullopt}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

}  // namespace
