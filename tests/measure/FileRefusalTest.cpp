// quorva-measure's own files: a spectrum file that is no regular file (exit code 1) or one the run
// reads or keeps (2), a DSP program file that is no regular file or lies at a path longer than the
// device takes (1), refused before the device is touched; and the help or the results on an output
// that cannot take them.
#include <gtest/gtest.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/measure/MeasureRun.h"
#include "tests/support/BinDir.h"
#include "tests/testmodule/DeviceCalls.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)

namespace fs = std::filesystem;

constexpr int ExitRefused = 1;
// The most the device takes.
constexpr std::size_t LongestProgramPath = 255;
constexpr int RunLimitMs = 120000;

const QStringList Tone = {"tone", "--channel",   "1", "--frequency", "1000", "--level",
                          "80",   "--settle-ms", "0"};

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// A folder with the calibration program in it, for runs started there.
class ProgramFolder : public testing::Test {
 protected:
  void SetUp() override { fs::copy_file(TestBinDir() / "Calib102.OUT", Program()); }
  fs::path Program() const { return scratch_.Path() / "Calib102.OUT"; }
  const fs::path& Folder() const { return scratch_.Path(); }
  void ExpectProgramUnchanged() const {
    EXPECT_EQ(ReadFileText(Program()), ReadFileText(TestBinDir() / "Calib102.OUT"));
  }

 private:
  ScratchFolder scratch_;
};

struct SpectrumCase {
  const char* name;
  // Makes what the spectrum file names in `folder`, where the program file is; returns the
  // name given.
  std::function<std::string(const fs::path& folder)> make;
  // What the message says of it, after "the spectrum file '<name>' ".
  std::string why;
  // 1 for a file that cannot take it, 2 for one the command reads or keeps.
  int exitCode = ExitRefused;
};

void PrintTo(const SpectrumCase& c, std::ostream* os) { *os << c.name; }

constexpr int ExitClash = 2;
const std::string IsTheProgram =
    "is the DSP program file 'Calib102.OUT'; nothing is written over it";

class RefusedSpectrumFile : public ProgramFolder,
                            public testing::WithParamInterface<SpectrumCase> {};

TEST_P(RefusedSpectrumFile, EndsBeforeTheDeviceIsTouched) {
  const SpectrumCase& c = GetParam();
  const std::string name = c.make(Folder());
  const fs::file_type before = fs::symlink_status(Folder() / name).type();
  const MeasureRun run = RunMeasure(
      Tone + QStringList{"--program", "Calib102.OUT", "--spectrum", QString::fromStdString(name)},
      {}, Folder());
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.err, "quorva-measure: the spectrum file '" + name + "' " + c.why + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.trace.empty()) << "the device was called";
  EXPECT_EQ(fs::symlink_status(Folder() / name).type(), before);
  ExpectProgramUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSpectrumFile,
    testing::Values(
        // With no reader: opening it to write would wait for one for ever.
        SpectrumCase{"Fifo",
                     [](const fs::path& folder) {
                       EXPECT_EQ(mkfifo((folder / "spectrum.csv").c_str(), 0600), 0);
                       return std::string("spectrum.csv");
                     },
                     "is a FIFO, not a regular file"},
        SpectrumCase{"Folder",
                     [](const fs::path& folder) {
                       fs::create_directory(folder / "spectra");
                       return std::string("spectra");
                     },
                     "is a folder, not a regular file"},
        SpectrumCase{"Device", [](const fs::path&) { return std::string("/dev/null"); },
                     "is a device, not a regular file"},
        SpectrumCase{"TheProgramFile", [](const fs::path&) { return std::string("Calib102.OUT"); },
                     IsTheProgram, ExitClash},
        // The store in the working directory, which the tone reads its calibration from, and the
        // journal SQLite makes beside it, there or not.
        SpectrumCase{"TheStore",
                     [](const fs::path& folder) {
                       std::ofstream(folder / "quorva-results.sqlite") << "kept";
                       return std::string("quorva-results.sqlite");
                     },
                     "is the results store 'quorva-results.sqlite'; nothing is written over it",
                     ExitClash},
        SpectrumCase{"TheStoresJournal",
                     [](const fs::path&) { return std::string("quorva-results.sqlite-wal"); },
                     "is the results store's write-ahead log 'quorva-results.sqlite-wal'; "
                     "nothing is written over it",
                     ExitClash},
        SpectrumCase{"TheProgramFileByAnotherName",
                     [](const fs::path& folder) {
                       fs::create_directory(folder / "sub");
                       return std::string("sub/../Calib102.OUT");
                     },
                     IsTheProgram, ExitClash},
        SpectrumCase{"ALinkToTheProgramFile",
                     [](const fs::path& folder) {
                       fs::create_symlink("Calib102.OUT", folder / "spectrum.csv");
                       return std::string("spectrum.csv");
                     },
                     IsTheProgram, ExitClash},
        SpectrumCase{"AHardLinkToTheProgramFile",
                     [](const fs::path& folder) {
                       fs::create_hard_link(folder / "Calib102.OUT", folder / "spectrum.csv");
                       return std::string("spectrum.csv");
                     },
                     IsTheProgram, ExitClash}),
    [](const testing::TestParamInfo<SpectrumCase>& info) { return std::string(info.param.name); });

struct ProgramCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  std::string why;
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class RefusedProgramFile : public testing::TestWithParam<ProgramCase> {};

TEST_P(RefusedProgramFile, EndsWithExitCode1BeforeTheDeviceIsTouched) {
  const ProgramCase& c = GetParam();
  const ScratchFolder scratch;
  const fs::path file = scratch.Path() / "Calib102.OUT";
  c.make(file);
  const MeasureRun run = RunMeasure(Tone + QStringList{"--program", Q(file)});
  EXPECT_EQ(run.exitCode, ExitRefused);
  EXPECT_EQ(run.err,
            "quorva-measure: the DSP program file '" + file.string() + "' " + c.why + "\n");
  EXPECT_TRUE(run.trace.empty()) << "the device was called";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedProgramFile,
    testing::Values(
        ProgramCase{"Fifo", [](const fs::path& file) { EXPECT_EQ(mkfifo(file.c_str(), 0600), 0); },
                    "is a FIFO, not a regular file"},
        ProgramCase{"Folder", [](const fs::path& file) { fs::create_directory(file); },
                    "is a folder, not a regular file"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// The calibration program copied to a path of exactly `bytes` bytes, in nested folders.
fs::path ProgramAtPathOf(const fs::path& folder, std::size_t bytes) {
  const std::string name = "Calib102.OUT";
  fs::path dir = folder;
  // Folders of 100 bytes each while one more still leaves a byte for the last folder, then one
  // of 1 to 101 bytes that makes up the rest.
  while ((dir / name).string().size() + 103 <= bytes) dir /= std::string(100, 'd');
  const std::size_t rest = bytes - (dir / name).string().size() - 1;
  dir /= std::string(rest, 'e');
  fs::create_directories(dir);
  fs::copy_file(TestBinDir() / name, dir / name);
  EXPECT_EQ((dir / name).string().size(), bytes);
  return dir / name;
}

TEST(ProgramPath, LongerThanTheDeviceTakesIsRefusedAndOfItsLengthIsLoaded) {
  const ScratchFolder scratch;
  // A file there: cut to 255 bytes its path would name another, or none.
  for (const std::size_t bytes : {LongestProgramPath + 1, std::size_t{300}}) {
    const fs::path program = ProgramAtPathOf(scratch.Path() / std::to_string(bytes), bytes);
    const MeasureRun run = RunMeasure(Tone + QStringList{"--program", Q(program)});
    EXPECT_EQ(run.exitCode, ExitRefused) << bytes;
    EXPECT_EQ(run.err, "quorva-measure: the path of the DSP program file '" + program.string() +
                           "' is " + std::to_string(bytes) +
                           " bytes long, more than the 255 the device takes\n");
    EXPECT_TRUE(run.trace.empty()) << bytes;
  }
  const fs::path longest = ProgramAtPathOf(scratch.Path() / "255", LongestProgramPath);
  const MeasureRun run = RunMeasure(Tone + QStringList{"--program", Q(longest)});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.front(), InitializeCall(longest.string()));
}

// Runs the program with its standard output on `file`, or closed when empty.
int RunWithOutput(const QStringList& arguments, const QString& file, std::string& err,
                  std::vector<std::string>& trace) {
  const ScratchFolder scratch;
  const fs::path traceFile = scratch.Path() / "trace.txt";
  QProcess process;
  process.setProcessEnvironment(MeasureEnvironment({}, traceFile));
  process.setWorkingDirectory(Q(TestBinDir()));
  if (file.isEmpty()) {
    process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
  } else {
    process.setStandardOutputFile(file);
  }
  process.start(Q(MeasureProgram()), arguments);
  EXPECT_TRUE(process.waitForFinished(RunLimitMs));
  err = process.readAllStandardError().toStdString();
  trace = ReadTraceLines(traceFile);
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A disk that fills while the spectrum is written, as a file size limit makes it: nothing of the
// spectrum stands under its name, neither a part of it nor the earlier one, and no temporary file
// is left beside it.
class FullDisk : public ProgramFolder {};

TEST_F(FullDisk, LeavesNoPartOfTheSpectrumFileUnderItsName) {
  const fs::path spectrum = Folder() / "spectrum.csv";
  std::ofstream(spectrum) << "frequency_hz,level_db_spl\nan earlier tone's\n";
  // 16 blocks of 512 bytes: far less than the spectrum's 4097 rows.
  const QStringList limited = {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", Q(MeasureProgram())};
  QProcess process;
  process.setProcessEnvironment(MeasureEnvironment({}, "/dev/null"));
  process.setWorkingDirectory(Q(Folder()));
  process.start(
      "/bin/sh",
      limited + Tone + QStringList{"--program", "Calib102.OUT", "--spectrum", "spectrum.csv"});
  ASSERT_TRUE(process.waitForFinished(RunLimitMs));
  EXPECT_NE(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), "") << "no reading without its file";
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Calib102.OUT"});
  ExpectProgramUnchanged();
}

TEST(UnwritableOutput, TheHelpOrTheResultsOnAFullOrClosedOutputEndNonZeroWithAMessage) {
  for (const QString& output : {QString("/dev/full"), QString()}) {
    const std::string shown = output.isEmpty() ? "closed" : output.toStdString();
    std::string err;
    std::vector<std::string> trace;
    EXPECT_EQ(RunWithOutput({"--help"}, output, err, trace), ExitRefused) << shown;
    EXPECT_EQ(err, "quorva-measure: the help cannot be written\n") << shown;
    EXPECT_TRUE(trace.empty()) << shown;

    EXPECT_EQ(RunWithOutput(Tone, output, err, trace), ExitRefused) << shown;
    EXPECT_EQ(err, "quorva-measure: the results cannot be written\n") << shown;
    ASSERT_GE(trace.size(), 3u) << shown;
    EXPECT_EQ(Calls(trace.end() - 3, trace.end()), Joined({ToneCalls(0, 0), {"QV_Close"}}))
        << shown;
  }
}

#endif

}  // namespace
