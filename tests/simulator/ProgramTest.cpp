// Loading DSP program files and what the calibration and band-pass programs do with the
// functions they are sent.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "quorvadll/ProgramFile.h"
#include "simulator/SimulatorControl.h"
#include "tests/simulator/SimulatorTestSupport.h"

using device::BandGainSlots;
using device::BandGainsFunction;
using device::Channel1FrequencyFunction;
using device::Channel2FrequencyFunction;
using device::RecordFunction;
using device::ToneFunction;

namespace {

using quorva_sim::Program;
using namespace simtest;

// Loads the file at `path` through the DLL and reports the program the simulator then holds. The
// return value of QV_Initialize is left out here; InitializeReportsWhetherAProgramWasLoaded checks
// it.
Program LoadPath(const std::string& path) {
  // Kept in a local so that the bytes outlive the call that gets a bare pointer to them.
  const std::vector<std::uint8_t> text = LengthPrefixed(path);
  QV_Initialize(text.data());
  return quorva_sim::LoadedProgram();
}

// Each test starts from a reset device and owns one fresh path, file_, which may end up as a file,
// a folder or nothing at all. remove_all copes with all three.
class ProgramFiles : public testing::Test {
 protected:
  void SetUp() override { quorva_sim::ResetDevice(IdealConfig()); }
  void TearDown() override { std::filesystem::remove_all(file_); }

  // Writes `content` to file_ byte for byte and loads it. Binary mode keeps "\n" and "\r\n"
  // distinct on every platform, which the line end cases depend on.
  Program LoadContent(const std::string& content) {
    {
      // The stream lives in its own block so that it is flushed and closed before the DLL opens
      // the file.
      std::ofstream out(file_, std::ios::binary);
      out << content;
    }
    return LoadPath(file_.string());
  }

  std::filesystem::path file_ = FreshTempFile("program.out");
};

// `program` is what the load must yield. PrintTo makes a failure show the label rather than the
// content, which runs to 100000 bytes in one case.
struct ContentCase {
  std::string label;
  std::string content;
  Program program;
  friend void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.label; }
};

class ProgramFileContent : public ProgramFiles, public testing::WithParamInterface<ContentCase> {};

// The device is reset before each case, so a None result can't be confused with a program that an
// earlier case left loaded.
TEST_P(ProgramFileContent, IsAProgramOnlyWithTheMagicFirstLine) {
  EXPECT_EQ(LoadContent(GetParam().content), GetParam().program);
}

// The first line must equal the magic text exactly: a suffix, a blank on either side or another
// letter case gives None. Its line end may be LF, CR LF or missing, and later lines don't matter.
// The binary case is one long line without an end.
INSTANTIATE_TEST_SUITE_P(
    Contents, ProgramFileContent,
    testing::Values(
        ContentCase{"calibration", "QUORVADLL simulator program: calibration\nanything\n",
                    Program::Calibration},
        ContentCase{"calibration CR LF", "QUORVADLL simulator program: calibration\r\nanything\r\n",
                    Program::Calibration},
        ContentCase{"calibration without line end", "QUORVADLL simulator program: calibration",
                    Program::Calibration},
        ContentCase{"band-pass", "QUORVADLL simulator program: band-pass\n", Program::BandPass},
        ContentCase{"longer name", "QUORVADLL simulator program: calibration2\n", Program::None},
        ContentCase{"trailing blank", "QUORVADLL simulator program: calibration \n", Program::None},
        ContentCase{"leading blank", " QUORVADLL simulator program: calibration\n", Program::None},
        ContentCase{"other case", "QUORVADLL simulator program: Calibration\n", Program::None},
        ContentCase{"magic on line 2", "\nQUORVADLL simulator program: calibration\n",
                    Program::None},
        ContentCase{"empty", "", Program::None},
        ContentCase{"binary", std::string(100000, '\xff'), Program::None}));

TEST_F(ProgramFiles, TheShippedFilesAreTheTwoPrograms) {
  EXPECT_EQ(LoadPath((BinDir() / "Calib102.OUT").string()), Program::Calibration);
  EXPECT_EQ(LoadPath((BinDir() / "QV_BandPasses.out").string()), Program::BandPass);
}

// Every path here must give None, including those that exist but can't be read as a file. The zero
// byte case needs a std::string, since a C string would end before the "x".
TEST_F(ProgramFiles, NoProgramRunsFromAMissingFileAFolderOrAPathWithAZeroByte) {
  const std::string calibration = (BinDir() / "Calib102.OUT").string();
  EXPECT_EQ(LoadPath(calibration + ".missing"), Program::None);
  EXPECT_EQ(LoadPath(BinDir().string()), Program::None);
  // Cut at its zero byte, the name would be the calibration program's.
  EXPECT_EQ(LoadPath(calibration + std::string(1, '\0') + "x"), Program::None);
  EXPECT_EQ(LoadPath(""), Program::None);
}

// Calls the parser directly with text, so that line ends can be tried without writing files.
TEST(ProgramFileHead, OnlyTheFirstLineOfTheFirstBytesCounts) {
  using quorva_dll::ProgramOfFileHead;
  const std::string calibration(quorva_dll::CalibrationProgramMagic);
  EXPECT_EQ(ProgramOfFileHead(calibration + "\r\n" + std::string(1000, 'x')), Program::Calibration);
  // A CR counts as part of the line end only when an LF follows; alone it belongs to the line,
  // which then differs from the magic text.
  EXPECT_EQ(ProgramOfFileHead(calibration + "\r"), Program::None);
  // Just one CR is dropped before the LF, so the line still ends in a CR and doesn't match.
  EXPECT_EQ(ProgramOfFileHead(calibration + "\r\r\n"), Program::None);
  EXPECT_EQ(ProgramOfFileHead(std::string(quorva_dll::BandPassProgramMagic) + "\r\n"),
            Program::BandPass);
  // A line end beyond the bytes that decide does not make a longer first line a magic one.
  EXPECT_EQ(ProgramOfFileHead(calibration + std::string(10, '\r') + "\n"), Program::None);
}

#ifndef _WIN32
// What a path names, made in a fresh folder of the running test.
enum class Kind {
  Calibration,
  LinkToCalibration,
  HugeCalibration,
  Folder,
  Fifo,
  LinkToFifo,
  DeviceZero
};

// `program` is what loading a path of this kind must give; None stands for a refused path.
struct KindCase {
  const char* label;
  Kind kind;
  Program program;
  friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }
};

// Far beyond what a read of a whole file could take at once; sparse, so it costs no disk.
constexpr std::uintmax_t HugeFileBytes = 3ull << 30;
// A load that has not returned by then is stalled; the test then releases it.
constexpr auto StalledAfter = std::chrono::seconds(20);

// Inherits the device reset and the cleanup, but uses file_ as a folder that holds the path under
// test and, for a linked FIFO, its target.
class ProgramFileKinds : public ProgramFiles, public testing::WithParamInterface<KindCase> {
 protected:
  // The path of the kind asked for; a FIFO's path is kept in fifo_.
  std::string Make(Kind kind) {
    // TearDown's remove_all deletes this folder with its contents. It removes symbolic links
    // themselves, so the shipped calibration file they point to survives.
    std::filesystem::create_directory(file_);
    const std::filesystem::path calibration = BinDir() / "Calib102.OUT";
    const std::filesystem::path path = file_ / "program.OUT";
    switch (kind) {
      case Kind::Calibration:
        std::filesystem::copy_file(calibration, path);
        break;
      case Kind::LinkToCalibration:
        std::filesystem::create_symlink(calibration, path);
        break;
      case Kind::HugeCalibration:
        // The temporary stream closes at the end of this statement, so the magic line is on disk
        // before the file is resized.
        std::ofstream(path, std::ios::binary) << quorva_dll::CalibrationProgramMagic << "\n";
        // Growing the file fills it with zeros after the magic line, so its first line still names
        // the calibration program.
        std::filesystem::resize_file(path, HugeFileBytes);
        break;
      case Kind::Folder:
        std::filesystem::create_directory(path);
        break;
      case Kind::Fifo:
        MakeFifo(path);
        break;
      case Kind::LinkToFifo:
        MakeFifo(file_ / "fifo");
        std::filesystem::create_symlink(file_ / "fifo", path);
        break;
      case Kind::DeviceZero:
        // Nothing is created: the device already exists, and reading it to its end would not
        // finish.
        return "/dev/zero";
    }
    return path.string();
  }

  // Separate from Make because ASSERT_EQ needs a function that returns void. When mkfifo fails,
  // only this function is left, and fifo_ stays empty.
  void MakeFifo(const std::filesystem::path& path) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The FIFO's own path is kept, also when the test loads it through a link.
    fifo_ = path.string();
  }

  // Opening the FIFO's other end lets a reader that blocked on it go on.
  void ReleaseStalledReader() {
    // Empty for the kinds without a FIFO, where there is no reader to release.
    if (fifo_.empty()) return;
    // With O_NONBLOCK the open fails at once when nobody reads the FIFO, instead of blocking this
    // thread as well.
    const int writer = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
    // Closing without writing gives the reader an end of file.
    if (writer >= 0) close(writer);
  }

  std::string fifo_;
};

// Runs the load on a second thread so that a stall becomes a test failure rather than a hung test
// run.
TEST_P(ProgramFileKinds, OnlyARegularFileLoadsAndNothingStalls) {
  const std::string path = Make(GetParam().kind);
  // Capturing `path` by reference is sound because the thread is joined before `path` goes out of
  // scope.
  std::packaged_task<Program()> load([&path] { return LoadPath(path); });
  std::future<Program> loaded = load.get_future();
  std::thread loading(std::move(load));
  // Noted before the release loop, so a load that had to be helped along still counts as stalled.
  const bool returned = loaded.wait_for(StalledAfter) == std::future_status::ready;
  // Skipped when the load is already done. Otherwise the release is repeated every 10 ms, since
  // one attempt could come while the reader has not yet opened the FIFO.
  while (loaded.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    ReleaseStalledReader();
  loading.join();
  EXPECT_TRUE(returned) << "the load stalled on " << path;
  EXPECT_EQ(loaded.get(), GetParam().program);
}

// A link is judged by what it points to: a regular file loads, a FIFO doesn't. The 3 GB file must
// load from its first line, whatever its size.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProgramFileKinds,
    testing::Values(KindCase{"regular file", Kind::Calibration, Program::Calibration},
                    KindCase{"link to a regular file", Kind::LinkToCalibration,
                             Program::Calibration},
                    KindCase{"3 GB file", Kind::HugeCalibration, Program::Calibration},
                    KindCase{"folder", Kind::Folder, Program::None},
                    KindCase{"FIFO", Kind::Fifo, Program::None},
                    KindCase{"link to a FIFO", Kind::LinkToFifo, Program::None},
                    KindCase{"/dev/zero", Kind::DeviceZero, Program::None}));
#endif

// Three results are told apart: 1 for a loaded program, 0 for a path that gives none, -1 for a
// null pointer.
TEST_F(ProgramFiles, InitializeReportsWhetherAProgramWasLoaded) {
  const std::vector<std::uint8_t> good = LengthPrefixed((BinDir() / "Calib102.OUT").string());
  const std::vector<std::uint8_t> bad = LengthPrefixed((BinDir() / "none.OUT").string());
  EXPECT_EQ(QV_Initialize(good.data()), 1);
  EXPECT_EQ(QV_Initialize(bad.data()), 0);
  EXPECT_EQ(QV_Initialize(nullptr), -1);
}

TEST_F(ProgramFiles, ALoadReplacesTheProgramAndCloseUnloadsIt) {
  LoadProgramFile("Calib102.OUT");
  LoadProgramFile("QV_BandPasses.out");
  EXPECT_EQ(quorva_sim::LoadedProgram(), Program::BandPass);
  // A failed load also unloads: the band-pass program from before does not stay.
  EXPECT_EQ(LoadPath((BinDir() / "none.OUT").string()), Program::None);
  LoadProgramFile("Calib102.OUT");
  QV_Close();
  EXPECT_EQ(quorva_sim::LoadedProgram(), Program::None);
  QV_Close();  // harmless without a program
  EXPECT_EQ(quorva_sim::LoadedProgram(), Program::None);
}

// Starts without a program; each test loads the one it needs, and
// WithoutAProgramNothingRunsAndNothingIsRecorded relies on there being none.
class DspFunctions : public testing::Test {
 protected:
  void SetUp() override { quorva_sim::ResetDevice(IdealConfig()); }
};

TEST_F(DspFunctions, CalibrationProgramSetsAmplitudesAndFrequencies) {
  LoadProgramFile("Calib102.OUT");
  SendTone(10000, -1);
  SendFrequency(1, 750);
  // INT32_MIN is written as a subtraction because 2147483648 doesn't fit an int, so its negation
  // would have a wider type.
  SendFrequency(2, -2147483647 - 1);
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{10000, -1}));
  EXPECT_EQ(quorva_sim::ToneFrequencies(), (std::array<std::int32_t, 2>{750, INT32_MIN}));
  // Two little-endian words: 10 27 00 00 is 0x2710, or 10000, and 00 00 00 80 is 0x80000000, or
  // INT32_MIN.
  const std::uint8_t tone[] = {0x10, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};
  SendPayload(ToneFunction, tone);
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{10000, INT32_MIN}));
}

// A tone takes eight bytes and a frequency four. With fewer, the values set before must stay,
// rather than be changed in part.
TEST_F(DspFunctions, AShortPayloadIsIgnored) {
  LoadProgramFile("Calib102.OUT");
  SendTone(100, 200);
  SendFrequency(1, 1000);
  const std::uint8_t seven[] = {1, 2, 3, 4, 5, 6, 7};
  SendPayload(ToneFunction, seven);
  SendPayload(Channel1FrequencyFunction, std::span(seven, 3));
  QV_DSPFuncTx(ToneFunction, 0);
  QV_DSPFuncTx(ToneFunction, -8);
  // A count beyond the staged bytes finds only those.
  ArrayType four{9, 9, 9, 9};
  // Replaces the staged bytes with four, so the count of 8 below can't be met from an earlier
  // payload.
  QV_PutByteArray(&four, 4);
  QV_DSPFuncTx(ToneFunction, 8);
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{100, 200}));
  EXPECT_EQ(quorva_sim::ToneFrequencies(), (std::array<std::int32_t, 2>{1000, 0}));
}

// A function reads from the start of the staged bytes and doesn't use them up. 2c 01 00 00 is 300
// and 58 02 00 00 is 600, so the frequency takes 300 and the tone then takes 300 and 600.
TEST_F(DspFunctions, TheStagedPayloadStaysForTheNextFunction) {
  LoadProgramFile("Calib102.OUT");
  ArrayType bytes{0x2c, 0x01, 0, 0, 0x58, 0x02, 0, 0};
  QV_PutByteArray(&bytes, 8);
  QV_DSPFuncTx(Channel2FrequencyFunction, 4);
  QV_DSPFuncTx(ToneFunction, 8);
  EXPECT_EQ(quorva_sim::ToneFrequencies(), (std::array<std::int32_t, 2>{0, 300}));
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{300, 600}));
}

TEST_F(DspFunctions, BandPassProgramKeepsTheTwentyGains) {
  LoadProgramFile("QV_BandPasses.out");
  std::array<std::int32_t, BandGainSlots> gains{};
  gains[0] = -6000;
  gains[8] = 12000;
  gains[19] = INT32_MIN;
  SendPayloadWords(BandGainsFunction, gains);
  EXPECT_EQ(quorva_sim::BandGains(), gains);
  // Entry 0 of the log is the program load. The payload is 20 words of 4 bytes, hence 80, and
  // -6000 is 0xffffe890, sent as 90 e8 ff ff.
  EXPECT_EQ(quorva_sim::CallLog()[1].substr(0, 33), "QV_PutByteArray 80 90 e8 ff ff 00");

  // 19 words are 76 bytes, four too few, so the whole payload is ignored and the earlier gains
  // stay.
  std::array<std::int32_t, BandGainSlots - 1> shorter{};
  SendPayloadWords(BandGainsFunction, shorter);
  EXPECT_EQ(quorva_sim::BandGains(), gains);
}

// A function that belongs to the other program changes no state, and a recording asked of the
// band-pass program leaves no bytes to read.
TEST_F(DspFunctions, EachProgramIgnoresTheOthersFunctions) {
  LoadProgramFile("QV_BandPasses.out");
  SendTone(10000, 10000);
  QV_DSPFuncTx(RecordFunction, 0);
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 0);

  LoadProgramFile("Calib102.OUT");
  const std::array<std::int32_t, BandGainSlots> gains{5, 5, 5};
  SendPayloadWords(BandGainsFunction, gains);
  EXPECT_EQ(quorva_sim::BandGains(), (std::array<std::int32_t, BandGainSlots>{}));
}

TEST_F(DspFunctions, WithoutAProgramNothingRunsAndNothingIsRecorded) {
  SendTone(10000, 10000);
  SendFrequency(1, 750);
  const std::array<std::int32_t, BandGainSlots> gains{5};
  SendPayloadWords(BandGainsFunction, gains);
  QV_DSPFuncTx(RecordFunction, 0);
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(quorva_sim::ToneFrequencies(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(quorva_sim::BandGains(), (std::array<std::int32_t, BandGainSlots>{}));
  EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 0);
  EXPECT_TRUE(quorva_sim::LastRecording().empty());
}

// Loading the same program again resets as much as loading another: amplitudes, frequencies and
// the byte count of the last recording all go back to zero.
TEST_F(DspFunctions, LoadingOrClosingSilencesTheOutputs) {
  LoadProgramFile("Calib102.OUT");
  SendTone(10000, 1000);
  SendFrequency(1, 750);
  RecordWords();
  LoadProgramFile("Calib102.OUT");
  EXPECT_EQ(quorva_sim::ToneAmplitudes(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(quorva_sim::ToneFrequencies(), (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(QV_DSPFuncRx(RecordFunction), 0);

  LoadProgramFile("QV_BandPasses.out");
  const std::array<std::int32_t, BandGainSlots> gains{5};
  SendPayloadWords(BandGainsFunction, gains);
  QV_Close();
  EXPECT_EQ(quorva_sim::BandGains(), (std::array<std::int32_t, BandGainSlots>{}));
}

}  // namespace
