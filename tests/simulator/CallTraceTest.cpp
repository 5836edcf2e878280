// The call trace to the byte: every kind of line, refused counts, bytes in lowercase hex, the
// path escaping, and the trace file holding the same lines as the in-process call log.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "device/QuorvaDll.h"
#include "simulator/CallTrace.h"
#include "simulator/SimulatorControl.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace {

using quorva_sim::CallLog;
using simtest::LengthPrefixed;

// One path and the text the trace should hold for it. PrintTo shows the expected text in test
// output, so a failing case with control bytes still prints legibly.
struct EscapeCase {
  std::string bytes;
  std::string written;
  friend void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << (c.written.empty() ? "(empty)" : c.written);
  }
};

class PathEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(PathEscaping, WritesPlainBytesAsThemselvesAndEveryOtherByteAsHex) {
  const std::string& bytes = GetParam().bytes;
  // char may be signed, so each byte is converted to its unsigned value: 0xe9 stays 233 instead of
  // turning negative.
  const std::vector<std::uint8_t> path(bytes.begin(), bytes.end());
  EXPECT_EQ(quorva_sim::EscapePathBytes(path), GetParam().written);
}

// The last case passes its length, 6, because a string built from the literal alone would end at
// its leading zero byte. 0x20 and 0x7f lie just outside the plain range on either side.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PathEscaping,
    testing::Values(
        EscapeCase{"", ""}, EscapeCase{"Calib102.OUT", "Calib102.OUT"},
        EscapeCase{"!~", "!~"},                    // 0x21 and 0x7e, the ends of the plain range
        EscapeCase{"C:\\Quorva", "C:\\\\Quorva"},  // a backslash doubled
        EscapeCase{"a b", "a\\x20b"},              // the blank is not plain
        EscapeCase{"\x7f", "\\x7f"},
        EscapeCase{"\xe9t\xc3\xa9", "\\xe9t\\xc3\\xa9"},  // bytes of 0x80 and up, lowercase
        EscapeCase{"\xab\xcd\xef", "\\xab\\xcd\\xef"},
        EscapeCase{std::string("\x00\x01\t\n\r\x1f", 6), "\\x00\\x01\\x09\\x0a\\x0d\\x1f"}));

class CallTrace : public testing::Test {
 protected:
  void SetUp() override {
    quorva_sim::Config config = simtest::IdealConfig(3);
    config.tracePath = traceFile_.string();
    quorva_sim::ResetDevice(config);
  }
  void TearDown() override { std::filesystem::remove(traceFile_); }

  // Binary mode keeps line ends as they were written, so the comparison is to the byte on Windows
  // too. A file that cannot be opened reads as empty text.
  std::string TraceFileText() const {
    std::ifstream in(traceFile_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Set while the fixture is constructed, so SetUp can already hand the path to the device.
  std::filesystem::path traceFile_ = simtest::FreshTempFile("trace.txt");
};

TEST_F(CallTrace, WritesOneLinePerCallOfEveryKind) {
  // The logged length counts the raw bytes, not the escaped text: 14 for the folder, 1 backslash,
  // 12 for the file name and 1 for 0xe9 make 28.
  const std::vector<std::uint8_t> path = LengthPrefixed("dir with blank\\Calib102.OUT\xe9");
  ArrayType bytes{0x10, 0x27, 0x00, 0x00, 0xe8, 0x03, 0xAB, 0xff};
  ArrayIntType words{};

  QV_Initialize(path.data());
  QV_DLLVer();
  QV_PutByteArray(&bytes, 8);
  QV_DSPFuncTx(101, 8);
  // A count of 0 is a valid call, not a refused one: the line ends after the count, with no bytes.
  QV_PutByteArray(&bytes, 0);
  QV_DSPFuncTx(201, 0);
  QV_DSPFuncRx(201);
  QV_DSPFuncRx(-3);
  QV_GetIntArray(&words, 6);
  QV_GetIntArray(&words, 0);
  QV_Close();

  const std::vector<std::string> expected = {
      "QV_Initialize 28 dir\\x20with\\x20blank\\\\Calib102.OUT\\xe9",
      "QV_DLLVer",
      "QV_PutByteArray 8 10 27 00 00 e8 03 ab ff",
      "QV_DSPFuncTx 101 8",
      "QV_PutByteArray 0",
      "QV_DSPFuncTx 201 0",
      "QV_DSPFuncRx 201 0",  // no program loaded from that path
      "QV_DSPFuncRx -3 0",
      "QV_GetIntArray 6",
      "QV_GetIntArray 0",
      "QV_Close",
  };
  EXPECT_EQ(CallLog(), expected);
  std::string text;
  for (const std::string& line : expected) text += line + "\n";
  // No reset comes between the calls and this read, so the lines must already have reached the
  // file.
  EXPECT_EQ(TraceFileText(), text);
}

// Three pairs of two 32-bit words make 3 * 2 * 4 = 24 bytes. The forced count then replaces that
// figure and is written with its sign; forcing it adds no line of its own.
TEST_F(CallTrace, ReportsTheRecordingsByteCount) {
  simtest::LoadProgramFile("Calib102.OUT");
  // Drops what loading the program logged, so that the expected lines start at the calls below.
  quorva_sim::ClearCallLog();
  QV_DSPFuncTx(201, 0);
  QV_DSPFuncRx(201);
  quorva_sim::ForceRecordByteCount(-7);
  QV_DSPFuncRx(201);
  EXPECT_EQ(CallLog(), (std::vector<std::string>{"QV_DSPFuncTx 201 0", "QV_DSPFuncRx 201 24",
                                                 "QV_DSPFuncRx 201 -7"}));
}

// A refused call is logged with the count it was given but none of its bytes. 10001 words of four
// bytes and 40001 bytes both pass the 40000 bytes that the largest payload below holds. The null
// pointers come with counts that would otherwise do, so it is the pointer that is refused; a null
// path has no length byte to report.
TEST_F(CallTrace, MarksRefusedCalls) {
  ArrayType bytes{};
  ArrayIntType words{};
  QV_GetIntArray(&words, -1);
  QV_GetIntArray(&words, 10001);
  QV_GetIntArray(&words, INT32_MIN);
  QV_GetIntArray(nullptr, 4);
  QV_PutByteArray(&bytes, -5);
  QV_PutByteArray(&bytes, 40001);
  QV_PutByteArray(nullptr, 8);
  QV_Initialize(nullptr);
  EXPECT_EQ(CallLog(), (std::vector<std::string>{
                           "QV_GetIntArray -1 refused",
                           "QV_GetIntArray 10001 refused",
                           "QV_GetIntArray -2147483648 refused",
                           "QV_GetIntArray 4 refused",
                           "QV_PutByteArray -5 refused",
                           "QV_PutByteArray 40001 refused",
                           "QV_PutByteArray 8 refused",
                           "QV_Initialize refused",
                       }));
}

TEST_F(CallTrace, WritesEveryStagedByteOfTheLargestPayload) {
  static ArrayType bytes;
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  QV_PutByteArray(&bytes, 40000);
  ASSERT_EQ(CallLog().size(), 1u);
  const std::string& line = CallLog()[0];
  // Each byte takes a blank and two hex digits, so 40000 bytes add 120000 characters to the 21 of
  // the name and count.
  ASSERT_EQ(line.size(), std::string("QV_PutByteArray 40000").size() + 3 * 40000);
  EXPECT_EQ(line.substr(0, 34), "QV_PutByteArray 40000 00 01 02 03 ");
  EXPECT_EQ(line.substr(line.size() - 12), " 3c 3d 3e 3f");  // 39999 = 0x9c3f
}

TEST_F(CallTrace, AppendsToWhatTheFileHolds) {
  {
    // The block ends the stream's life, which flushes and closes the file before the device
    // appends to it.
    std::ofstream out(traceFile_, std::ios::binary);
    out << "earlier run\n";
  }
  QV_Close();
  QV_Close();
  EXPECT_EQ(TraceFileText(), "earlier run\nQV_Close\nQV_Close\n");
}

// Each call's number is its position, so the front line tells how many were dropped. With a
// capacity of 10, calls 0 to 9 fill the log; the next call drops 0 to 4 and leaves 5 to 9 plus
// itself, 6 lines.
TEST(CallLog, DropsItsOlderHalfWhenFull) {
  quorva_sim::ResetDevice(simtest::IdealConfig());
  for (std::size_t i = 0; i < quorva_sim::CallLogCapacity; ++i)
    QV_DSPFuncTx(static_cast<std::int32_t>(i), 0);
  ASSERT_EQ(CallLog().size(), quorva_sim::CallLogCapacity);
  QV_Close();
  ASSERT_EQ(CallLog().size(), quorva_sim::CallLogCapacity / 2 + 1);
  EXPECT_EQ(CallLog().front(),
            "QV_DSPFuncTx " + std::to_string(quorva_sim::CallLogCapacity / 2) + " 0");
  EXPECT_EQ(CallLog().back(), "QV_Close");
}

// Opening a file for writing does not create its folder, so this trace path fails. The call must
// still go through and reach the in-process log.
TEST(CallTraceFile, IsPassedOverWhenItCannotBeOpened) {
  quorva_sim::Config config = simtest::IdealConfig();
  config.tracePath = (simtest::BinDir() / "no such folder" / "trace.txt").string();
  quorva_sim::ResetDevice(config);
  QV_Close();
  EXPECT_EQ(CallLog(), std::vector<std::string>{"QV_Close"});
}

// The length byte says how many path bytes follow; nothing after them is read.
struct PathTextCase {
  std::string name;
  std::vector<std::uint8_t> text;
  std::string line;
  friend void PrintTo(const PathTextCase& c, std::ostream* os) { *os << c.name; }
};

class LengthPrefixedPath : public testing::TestWithParam<PathTextCase> {};

TEST_P(LengthPrefixedPath, StandsInTheTraceAsItsLengthAndItsBytes) {
  quorva_sim::ResetDevice(simtest::IdealConfig());
  QV_Initialize(GetParam().text.data());
  EXPECT_EQ(CallLog(), std::vector<std::string>{GetParam().line});
}

// Adds no length byte, unlike LengthPrefixed, so a case can state a length shorter than its text.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// 255 is the most a length byte can say. The "\x03" literal stands apart because a hex escape
// would otherwise swallow the hex digits of "abcdef". Lengths count bytes, not letters: each
// accented letter is two bytes in the UTF-8 path, giving 23, and one in the Latin-1 path, giving
// 22.
INSTANTIATE_TEST_SUITE_P(
    Paths, LengthPrefixedPath,
    testing::Values(PathTextCase{"Empty", {0}, "QV_Initialize 0 "},
                    PathTextCase{"LongestPath", LengthPrefixed(std::string(255, 'p')),
                                 "QV_Initialize 255 " + std::string(255, 'p')},
                    PathTextCase{"BytesAfterTheLengthAreNotRead",
                                 Bytes("\x03"
                                       "abcdef"),
                                 "QV_Initialize 3 abc"},
                    PathTextCase{"Utf8", LengthPrefixed("/tmp/\xc3\xa9t\xc3\xa9/Calib102.OUT"),
                                 "QV_Initialize 23 /tmp/\\xc3\\xa9t\\xc3\\xa9/Calib102.OUT"},
                    PathTextCase{"Latin1", LengthPrefixed("C:\\M\xfcller\\Calib102.OUT"),
                                 "QV_Initialize 22 C:\\\\M\\xfcller\\\\Calib102.OUT"}),
    [](const testing::TestParamInfo<PathTextCase>& info) { return info.param.name; });

}  // namespace
