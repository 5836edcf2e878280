// The device library helpers all programs share: the length-prefixed path, the program file's
// path, opening the device, and loading the library by name. The simulated device runs
// in-process, so its call log shows what reached QV_Initialize.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/DeviceLibrary.h"
#include "device/Payload.h"
#include "device/QuorvaDll.h"
#include "platform/System.h"
#include "simulator/CallTrace.h"
#include "simulator/SimulatorControl.h"
#include "tests/support/BinDir.h"

using device::InitializeDevice;
using device::InitializeDeviceInDirectory;
using device::LengthPrefixedText;
using device::LoadDeviceLibrary;
using device::PayloadWordBytes;
using device::ProgramFilePath;
using device::StagePayloadWord;
using device::ToLengthPrefixedText;

namespace {

// Follows a program path from its text to the simulated device: joined from folder and name,
// packed behind a length byte, handed to QV_Initialize and read back from the call log. Each test
// that opens the device resets it first, because the log is compared whole or by its size. The
// remaining tests load the library with a callback that collects failure texts, and write payload
// words at the very end of the array and past it. PathCase is one row of the path table, and its
// name labels the generated test.
struct PathCase {
  std::string name;
  std::string path;
  std::string line;  // what the trace shows of the path text
  // GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
  // struct's contents.
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class LengthPrefixedPath : public testing::TestWithParam<PathCase> {};

// The first byte is the length and the path starts at index 1. One byte can count no further than
// 255, so a longer path is cut there, even in the middle of the file name.
TEST_P(LengthPrefixedPath, CarriesAtMost255BytesBehindTheirLength) {
  const std::string& path = GetParam().path;
  const LengthPrefixedText text = ToLengthPrefixedText(path);
  const std::size_t kept = std::min<std::size_t>(path.size(), 255);
  EXPECT_EQ(text[0], kept);
  EXPECT_EQ(std::string(text.begin() + 1, text.begin() + 1 + static_cast<std::ptrdiff_t>(kept)),
            path.substr(0, kept));

  quorva_sim::ResetDevice(quorva_sim::Config{});
  // The same buffer goes to the device, so the trace line shows that the length and the bytes
  // arrive as packed.
  QV_Initialize(text.data());
  EXPECT_EQ(quorva_sim::CallLog(), std::vector<std::string>{GetParam().line});
}

// CutAt255 has 250 + 13 + 37 = 300 bytes, of which the 250 and the five of "/Cali" remain. The
// length counts bytes, not characters: the u with a diaeresis takes two of the 26. The trace
// writes a blank as \x20 and doubles a backslash, but the length is that of the unescaped path.
INSTANTIATE_TEST_SUITE_P(
    Paths, LengthPrefixedPath,
    testing::Values(
        PathCase{"Empty", "", "QV_Initialize 0 "},
        PathCase{"Longest", std::string(255, 'x'), "QV_Initialize 255 " + std::string(255, 'x')},
        PathCase{"CutAt255", std::string(250, 'x') + "/Calib102.OUT" + std::string(37, 'y'),
                 "QV_Initialize 255 " + std::string(250, 'x') + "/Cali"},
        PathCase{"NonAscii", "/home/J\xc3\xbcrgen/Calib102.OUT",
                 "QV_Initialize 26 /home/J\\xc3\\xbcrgen/Calib102.OUT"},
        PathCase{"Blank", "C:\\My Files\\QV_BandPasses.out",
                 "QV_Initialize 29 C:\\\\My\\x20Files\\\\QV_BandPasses.out"}),
    [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(LengthPrefixedText, LeavesTheBytesAfterThePathZero) {
  // Index 0 holds the length 3 and indexes 1 to 3 the letters, so the unused part starts at 4.
  const LengthPrefixedText text = ToLengthPrefixedText("abc");
  EXPECT_TRUE(std::all_of(text.begin() + 4, text.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(ProgramFilePath, AlwaysPutsTheSeparatorBetweenFolderAndName) {
  const std::string separator(1, PathDelimiter);
  EXPECT_EQ(ProgramFilePath("/work/bin", "Calib102.OUT"), "/work/bin" + separator + "Calib102.OUT");
  // A folder at the root already ends with the separator, which is doubled.
  EXPECT_EQ(ProgramFilePath(separator, "QV_BandPasses.out"),
            separator + separator + "QV_BandPasses.out");
  EXPECT_EQ(ProgramFilePath("", "Calib102.OUT"), separator + "Calib102.OUT");
}

TEST(InitializeDevice, OpensTheDeviceWithTheProgramAtThatPath) {
  quorva_sim::Config config;
  config.model = quorva_sim::Model::Ideal;
  quorva_sim::ResetDevice(config);
  const std::string folder = TestBinDir().string();
  const std::string path = ProgramFilePath(folder, "Calib102.OUT");
  InitializeDevice(path);
  EXPECT_EQ(quorva_sim::LoadedProgram(), quorva_sim::Program::Calibration);
  // Fatal, because the next check reads the first entry.
  ASSERT_EQ(quorva_sim::CallLog().size(), 1u);
  const std::vector<std::uint8_t> pathBytes(path.begin(), path.end());
  EXPECT_EQ(quorva_sim::CallLog()[0], "QV_Initialize " + std::to_string(path.size()) + " " +
                                          quorva_sim::EscapePathBytes(pathBytes));

  // No reset in between: a second opening replaces the calibration program with the band-pass one.
  InitializeDeviceInDirectory({folder, ""}, "QV_BandPasses.out");
  EXPECT_EQ(quorva_sim::LoadedProgram(), quorva_sim::Program::BandPass);
}

// With a failed read the device gets an empty path, not the separator and name that
// ProgramFilePath would make of an empty folder. The message on stderr has to give both the
// system's reason and the program's name.
TEST(InitializeDevice, AnUnreadableWorkingDirectoryLoadsNothingAndSaysWhy) {
  quorva_sim::ResetDevice(quorva_sim::Config{});
  // Capturing has to begin before the call and end before the checks, which stream the captured
  // text.
  testing::internal::CaptureStderr();
  InitializeDeviceInDirectory({"", "No such file or directory"}, "Calib102.OUT");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(quorva_sim::CallLog(), std::vector<std::string>{"QV_Initialize 0 "});
  EXPECT_EQ(quorva_sim::LoadedProgram(), quorva_sim::Program::None);
  EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
  EXPECT_NE(said.find("Calib102.OUT"), std::string::npos) << said;
}

// At file scope, because RecordFailure is a plain function and has no other place to leave its
// texts.
std::vector<std::string> failures;
void RecordFailure(const std::string& text) { failures.push_back(text); }

TEST(LoadDeviceLibrary, FindsTheBuiltLibraryBesideTheProgram) {
  EXPECT_NE(LoadDeviceLibrary(RecordFailure), nullptr);
  EXPECT_TRUE(failures.empty());
}

}  // namespace

// -2 is 0xfffffffe, so its bytes are fe ff ff ff in rising order. The first offset is the last one
// at which a whole word fits.
TEST(StagePayloadWord, WritesLeastSignificantByteFirstAndRefusesAWordOutsideTheArray) {
  static ArrayType bytes{};
  StagePayloadWord(bytes, sizeof(ArrayType) - PayloadWordBytes, -2);
  EXPECT_EQ(bytes[sizeof(ArrayType) - 4], 0xfe);
  EXPECT_EQ(bytes[sizeof(ArrayType) - 1], 0xff);
  // The first offset lies inside the array but its word would run one byte past the end. The last
  // is the largest size_t, where adding the word's size wraps around to a small number, so a check
  // on that sum alone would let it through.
  for (const std::size_t offset : {sizeof(ArrayType) - 3, sizeof(ArrayType), std::size_t(-1)}) {
    EXPECT_THROW(StagePayloadWord(bytes, offset, 1), std::out_of_range) << offset;
  }
}
