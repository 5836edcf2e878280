// QuorvaLoader's command line, on the built program: what it loads (read from the simulated
// device's trace) and whether it ends by itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "simulator/CallTrace.h"
#include "tests/support/BinDir.h"

namespace {

// A program that is still running this long after its start-up load has kept its window open.
constexpr int StayOpenMs = 1500;
// Generous, for a program that ends by itself even in a sanitizer build.
constexpr int EndByItselfMs = 30000;
constexpr int PollMs = 50;

// The trace line of a load of `path`, which is shorter than 256 bytes.
std::string InitializeCall(const std::string& path) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(path.data());
  return "QV_Initialize " + std::to_string(path.size()) + " " +
         quorva_sim::EscapePathBytes({bytes, path.size()});
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the trace holds a line or the program has ended, so that a slow start (a
// sanitizer build on a busy machine) is not taken for a window that stayed open without loading.
void WaitForFirstLine(QProcess& program, const std::string& trace) {
  QElapsedTimer waited;
  waited.start();
  while (ReadLines(trace).empty() && waited.elapsed() < EndByItselfMs &&
         !program.waitForFinished(PollMs)) {
  }
}

// What the command line names; the fixture makes each of them.
// Fifo, LinkToFifo and DeviceZero name no regular file: none is loaded, and none may stall the
// program.
enum class Path {
  File,
  MissingFile,
  Directory,
  FileWithBlanks,
  LinkToFile,
  Fifo,
  LinkToFifo,
  DeviceZero
};

// An argument: one of the paths, or a text as it stands.
struct Argument {
  Path path = Path::File;
  const char* text = nullptr;
};
Argument Named(Path path) { return {path, nullptr}; }
Argument Text(const char* text) { return {Path::File, text}; }

struct CommandLineCase {
  const char* name;
  std::vector<Argument> arguments;
  // The path loaded at start; none when nothing is.
  std::optional<Path> loaded;
  bool endsByItself;
};

const CommandLineCase CommandLineCases[] = {
    {"NoArguments", {}, std::nullopt, false},
    {"File", {Named(Path::File)}, Path::File, false},
    {"FileAndClose", {Named(Path::File), Text("[CLOSE]")}, Path::File, true},
    {"FileAndCloseInSmallLetters", {Named(Path::File), Text("[close]")}, Path::File, false},
    {"FileAndCloseWithoutBrackets", {Named(Path::File), Text("CLOSE")}, Path::File, false},
    {"FileCloseAndAThirdArgument",
     {Named(Path::File), Text("[CLOSE]"), Text("more")},
     Path::File,
     false},
    {"MissingFileAndClose", {Named(Path::MissingFile), Text("[CLOSE]")}, std::nullopt, false},
    {"DirectoryAndClose", {Named(Path::Directory), Text("[CLOSE]")}, std::nullopt, false},
    {"PathWithBlanksAndClose",
     {Named(Path::FileWithBlanks), Text("[CLOSE]")},
     Path::FileWithBlanks,
     true},
    {"LinkToAFileAndClose", {Named(Path::LinkToFile), Text("[CLOSE]")}, Path::LinkToFile, true},
    {"CloseAlone", {Text("[CLOSE]")}, std::nullopt, false},
    {"FifoAndClose", {Named(Path::Fifo), Text("[CLOSE]")}, std::nullopt, false},
    {"LinkToAFifoAndClose", {Named(Path::LinkToFifo), Text("[CLOSE]")}, std::nullopt, false},
    {"DeviceZeroAndClose", {Named(Path::DeviceZero), Text("[CLOSE]")}, std::nullopt, false},
};

void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class LoaderCommandLine : public testing::TestWithParam<CommandLineCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const std::filesystem::path root = folder_.path().toStdString();
    paths_[Path::File] = (root / "Program.OUT").string();
    paths_[Path::MissingFile] = (root / "Missing.OUT").string();
    paths_[Path::Directory] = (root / "Folder.OUT").string();
    paths_[Path::FileWithBlanks] = (root / "a folder with blanks" / "My Program.OUT").string();
    paths_[Path::LinkToFile] = (root / "Link.OUT").string();
    std::ofstream(paths_[Path::File]) << "not read by the loader\n";
    std::filesystem::create_directory(paths_[Path::Directory]);
    std::filesystem::create_directory(root / "a folder with blanks");
    std::ofstream(paths_[Path::FileWithBlanks]) << "not read by the loader\n";
    std::filesystem::create_symlink(paths_[Path::File], paths_[Path::LinkToFile]);
    paths_[Path::Fifo] = (root / "Fifo.OUT").string();
    paths_[Path::LinkToFifo] = (root / "LinkToFifo.OUT").string();
    paths_[Path::DeviceZero] = "/dev/zero";
    ASSERT_EQ(mkfifo(paths_[Path::Fifo].c_str(), 0600), 0);
    std::filesystem::create_symlink(paths_[Path::Fifo], paths_[Path::LinkToFifo]);
    trace_ = (root / "trace.txt").string();
  }

  QStringList CommandLine(const std::vector<Argument>& arguments) {
    QStringList list;
    for (const Argument& argument : arguments)
      list << QString::fromStdString(argument.text != nullptr ? argument.text
                                                              : paths_[argument.path]);
    return list;
  }

  QTemporaryDir folder_;
  std::map<Path, std::string> paths_;
  std::string trace_;
};

TEST_P(LoaderCommandLine, LoadsAndEndsAsTheArgumentsSay) {
  const CommandLineCase& c = GetParam();
  const std::string binDir = TestBinDir().string();

  QProcess loader;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUORVA_SIM_TRACE", QString::fromStdString(trace_));
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  loader.setProcessEnvironment(environment);
  loader.setWorkingDirectory(QString::fromStdString(binDir));
  loader.start(QDir(QString::fromStdString(binDir)).filePath("QuorvaLoader"),
               CommandLine(c.arguments));
  ASSERT_TRUE(loader.waitForStarted());

  if (c.endsByItself) {
    ASSERT_TRUE(loader.waitForFinished(EndByItselfMs));
    EXPECT_EQ(loader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(loader.exitCode(), 0);
  } else {
    if (c.loaded) WaitForFirstLine(loader, trace_);
    EXPECT_FALSE(loader.waitForFinished(StayOpenMs))
        << "the window closed; exit code " << loader.exitCode();
    loader.kill();
    loader.waitForFinished();
  }

  std::vector<std::string> expected;
  if (c.loaded) {
    expected.push_back(InitializeCall(paths_[*c.loaded]));
  }
  // One load with the path as given, and the device is never closed.
  EXPECT_EQ(ReadLines(trace_), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderCommandLine, testing::ValuesIn(CommandLineCases),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
