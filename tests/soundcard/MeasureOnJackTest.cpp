// quorva-measure on the sound card's QUORVADLL, started as a user starts it (in bin/soundcard,
// with the library path there), on the JACK loopback of scripts/with-jack.sh; and a JACK server
// of the test's own killed in the middle of a sweep.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/soundcard/JackLoop.h"
#include "tests/support/BinDir.h"
#include "tests/support/TempFolder.h"

namespace {

using jackloop::LoopLevelDbSpl;
using jackloop::ServerVariable;

const std::string SettleMs = std::to_string(jackloop::SettleMs);

struct ChildRun {
  int exitCode = -1;
  bool ended = false;
  std::string out, err;
};

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts `argv` in `folder` with `environment` added; output goes to files in `scratch`.
pid_t Start(const std::vector<std::string>& argv, const std::filesystem::path& folder,
            const std::map<std::string, std::string>& environment,
            const std::filesystem::path& scratch) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (!freopen((scratch / "out").c_str(), "w", stdout) ||
        !freopen((scratch / "err").c_str(), "w", stderr)) {
      _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return child;
}

// Waits at most `limit` for the child; one that does not end is killed and reported so.
ChildRun Finish(pid_t child, std::chrono::seconds limit, const std::filesystem::path& scratch) {
  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      run.out = Slurp(scratch / "out");
      run.err = Slurp(scratch / "err");
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.ended = true;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Slurp(scratch / "out");
  run.err = Slurp(scratch / "err");
  return run;
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

class MeasureOnJack : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(ServerVariable) == nullptr) GTEST_SKIP() << ServerVariable << " is not set";
    jackloop::WriteConfiguration(folder_.Root() / "loop.json");
  }
  // quorva-measure as the README starts it on the sound card.
  ChildRun Measure(const std::vector<std::string>& arguments, const std::string& server,
                   std::chrono::seconds limit = std::chrono::seconds(60)) {
    return Finish(StartMeasure(arguments, server), limit, folder_.Root());
  }
  pid_t StartMeasure(const std::vector<std::string>& arguments, const std::string& server) {
    std::vector<std::string> argv{(TestBinDir() / "quorva-measure").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Start(argv, TestBinDir() / "soundcard",
                 {{"LD_LIBRARY_PATH", (TestBinDir() / "soundcard").string()},
                  {"JACK_DEFAULT_SERVER", server},
                  {"QUORVA_SOUNDCARD_CONFIG", (folder_.Root() / "loop.json").string()}},
                 folder_.Root());
  }
  static std::string Server() { return std::getenv(ServerVariable); }

  TempFolder folder_{"soundcard_measure"};
};

TEST_F(MeasureOnJack, AToneReadsTheConfiguredLevelOnTheChannelsOwnMicrophoneOnly) {
  for (const std::string channel : {"1", "2"}) {
    for (const std::string mic : {"1", "2"}) {
      const ChildRun run =
          Measure({"tone", "--channel", channel, "--mic", mic, "--frequency", "750", "--level",
                   "90", "--settle-ms", SettleMs, "--format", "csv"},
                  Server());
      ASSERT_TRUE(run.ended);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto rows = CsvRows(run.out);
      ASSERT_EQ(rows.size(), 2u) << run.out;
      ASSERT_EQ(rows[0][9], "stimulus_level_db_spl");
      const double level = std::stod(rows[1][9]);
      if (channel == mic) {
        EXPECT_NEAR(level, LoopLevelDbSpl, 0.05) << "channel " << channel;
      } else {
        EXPECT_LT(level, -90.0) << "channel " << channel << " on microphone " << mic;
      }
    }
  }
}

// Without a settle the tone is switched on just before the recording, which would hold it still
// arriving: refused with the cause, never read as a level.
TEST_F(MeasureOnJack, ARecordingRightAfterATonesChangeIsRefusedWithItsCause) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"tone", "--channel", "1", "--frequency", "750", "--level", "90"},
        std::vector<std::string>{"sweep", "--channel", "2", "--level", "90"}}) {
    std::vector<std::string> unsettled = arguments;
    unsettled.insert(unsettled.end(), {"--settle-ms", "0", "--format", "csv"});
    const ChildRun run = Measure(unsettled, Server());
    ASSERT_TRUE(run.ended) << arguments.front();
    EXPECT_EQ(run.exitCode, 3) << arguments.front() << ": " << run.out;
    EXPECT_LT(CsvRows(run.out).size(), 2u) << arguments.front() << ": " << run.out;
    const std::size_t cause = run.err.find(
        "QUORVADLL (sound card): recording refused: the tone "
        "changed ");
    ASSERT_NE(cause, std::string::npos) << arguments.front() << ": " << run.err;
    EXPECT_NE(run.err.find(" ms before the recording on 'system' (JACK Audio Connection Kit); it "
                           "needs 43 ms to settle\n",
                           cause),
              std::string::npos)
        << arguments.front() << ": " << run.err;
  }
}

TEST_F(MeasureOnJack, ASweepReadsAsTheIdealSimulatedDeviceDoes) {
  const ChildRun run = Measure(
      {"sweep", "--channel", "1", "--level", "90", "--settle-ms", SettleMs, "--format", "csv"},
      Server());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The same program on the simulator's flat, clean model: the readings differ by the phase the
  // recordings start at, a few hundredths of a dB off the bins.
  const pid_t simulated = Start({(TestBinDir() / "quorva-measure").string(), "sweep", "--channel",
                                 "1", "--level", "90", "--settle-ms", SettleMs, "--format", "csv"},
                                TestBinDir(), {{"QUORVA_SIM_MODEL", "ideal"}}, folder_.Root());
  const ChildRun reference = Finish(simulated, std::chrono::seconds(60), folder_.Root());
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const auto rows = CsvRows(run.out);
  const auto expected = CsvRows(reference.out);
  ASSERT_EQ(rows.size(), 12u) << run.out;
  ASSERT_EQ(expected.size(), 12u);
  for (std::size_t row = 1; row < rows.size(); ++row) {
    EXPECT_EQ(rows[row][0], expected[row][0]);
    EXPECT_NEAR(std::stod(rows[row][1]), std::stod(expected[row][1]), 0.05)
        << rows[row][0] << " Hz";
  }
}

// The calibrator check runs on the sound card's library as it is: the device opened, recorded
// with no tone sent, closed. A sound card has no calibrator, so the loopback's silence is refused
// as holding no tone, and the refused check is kept.
TEST_F(MeasureOnJack, ACalibratorCheckRecordsInSilenceAndIsRefusedAsHoldingNoTone) {
  const std::string store = (folder_.Root() / "results.sqlite").string();
  const ChildRun run = Measure({"calibrate", "--mic", "1", "--reference-level", "94", "--readings",
                                "3", "--store", store, "--format", "json"},
                               Server());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 6) << run.err;
  EXPECT_NE(run.out.find("\"refusal\":\"no_tone\""), std::string::npos) << run.out;
  const ChildRun list = Measure({"calibrations", "list", "--store", store}, Server());
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("\n1\t1\t"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\tno\t"), std::string::npos) << list.out;
}

// A JACK server of the test's own (its dummy backend at `rate`), so that the others keep theirs;
// stopped at the end of the test if it still runs.
class OwnServer {
 public:
  OwnServer(int rate, const std::filesystem::path& scratch)
      : name_("quorva-own-" + std::to_string(getpid()) + "-" + std::to_string(rate)),
        rate_(rate),
        scratch_(scratch) {
    std::filesystem::create_directories(scratch);
    running_ = Launch();
  }
  ~OwnServer() {
    if (pid_ > 0) Stop(SIGTERM);
  }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  // Kills the server without warning. JACK keeps a killed server's entry in its registry of at
  // most eight servers until one of the same name starts, so one is started and stopped politely
  // after it; the semaphores of the clients it had are left in /dev/shm and removed too.
  void Kill() {
    Stop(SIGKILL);
    if (Launch()) Stop(SIGTERM);
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
      if (entry.path().filename().string().find("_" + name_ + "_") != std::string::npos) {
        std::filesystem::remove(entry.path());
      }
    }
  }
  const std::string& Name() const { return name_; }
  bool Running() const { return running_; }

 private:
  bool Launch() {
    pid_ = Start({"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r", std::to_string(rate_),
                  "-p", "256", "-C", "2", "-P", "2"},
                 scratch_, {}, scratch_);
    return std::system(("jack_wait -w -s " + name_ + " -t 10 >/dev/null 2>&1").c_str()) == 0;
  }
  void Stop(int signal) {
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string name_;
  int rate_;
  std::filesystem::path scratch_;
  pid_t pid_ = -1;
  bool running_ = false;
};

TEST_F(MeasureOnJack, AServerKilledInTheMiddleOfASweepEndsItWithAFailedRecording) {
  OwnServer server(24000, folder_.Root() / "server");
  ASSERT_TRUE(server.Running());
  const pid_t measure = StartMeasure(
      {"sweep", "--channel", "1", "--level", "90", "--settle-ms", SettleMs}, server.Name());
  // Some steps in: a sweep of eleven recordings, each with its settle before and after, takes
  // about four seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  server.Kill();
  const auto killed = std::chrono::steady_clock::now();
  const ChildRun run = Finish(measure, std::chrono::seconds(20), folder_.Root());
  ASSERT_TRUE(run.ended) << "still running 20 s after the server was killed";
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5));
  EXPECT_EQ(run.exitCode, 3) << run.err;
  // The library finds the server gone in the middle of a recording's wait, or (on a slower
  // build) already stopped when the next recording is asked for.
  const std::string device = "QUORVADLL (sound card): 'system' (JACK Audio Connection Kit) ";
  EXPECT_TRUE(run.err.find(device + "delivered no audio for the recording") != std::string::npos ||
              run.err.find(device + "has stopped: no recording") != std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("the recording failed"), std::string::npos) << run.err;
}

TEST_F(MeasureOnJack, AServerAtAnotherRateLoadsNoProgram) {
  OwnServer server(48000, folder_.Root() / "server");
  ASSERT_TRUE(server.Running());
  const ChildRun run = Measure(
      {"tone", "--channel", "1", "--frequency", "750", "--level", "90", "--settle-ms", SettleMs},
      server.Name());
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("QUORVADLL (sound card): cannot open 'system' (JACK Audio Connection "
                         "Kit) with 2 inputs and 2 outputs at 24000 Hz: "),
            std::string::npos)
      << run.err;
}

}  // namespace

namespace {

// jack_fault_client in the loop between the library's outputs and its inputs, with `fault`;
// stopped at the end of the test.
class FaultInTheLoop {
 public:
  FaultInTheLoop(const std::vector<std::string>& fault, const std::filesystem::path& scratch)
      : scratch_(scratch) {
    std::filesystem::create_directories(scratch);
    std::vector<std::string> argv{(TestBinDir() / "jack_fault_client").string(), "fault"};
    argv.insert(argv.end(), fault.begin(), fault.end());
    pid_ = Start(argv, scratch, {}, scratch);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Slurp(scratch / "out").find("ready") == std::string::npos &&
           std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ready_ = Slurp(scratch / "out").find("ready") != std::string::npos;
  }
  ~FaultInTheLoop() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  FaultInTheLoop(const FaultInTheLoop&) = delete;
  FaultInTheLoop& operator=(const FaultInTheLoop&) = delete;
  bool Ready() const { return ready_; }

 private:
  std::filesystem::path scratch_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace

// Every fault comes once in every 12 periods of 256 frames, so that each falls inside every
// recording's 4095 pairs (16 periods; a jump at a recording's first pair would only delay it): a
// stall before or after the client writes its output, which JACK flags, and a muted, stale or
// skipped period, which nothing flags. None of the recordings may read as a level; through the
// same client passing the signal on, every one does.
TEST_F(MeasureOnJack, ThroughAFaultyClientInTheLoopNoRecordingReadsAsALevel) {
  constexpr int RecordingsEach = 3;
  std::ofstream(folder_.Root() / "loop.json") << R"({"host_api": "JACK Audio Connection Kit",
    "output_dbfs_at_amplitude_10000": -20, "input_db_spl_at_full_scale": 110,
    "jack_connections": [["out_0", "fault:in_0"], ["out_1", "fault:in_1"],
                         ["fault:out_0", "in_0"], ["fault:out_1", "in_1"]]})";
  struct Case {
    std::vector<std::string> fault;
    bool refused;
  };
  for (const Case& c :
       {Case{{"pass"}, false}, Case{{"stall-before", "--ms", "15", "--every", "12"}, true},
        Case{{"stall-before", "--ms", "120", "--every", "12"}, true},
        Case{{"stall-after", "--ms", "30", "--every", "12"}, true},
        Case{{"mute", "--every", "12"}, true}, Case{{"stale", "--every", "12"}, true},
        Case{{"jump", "--frames", "100", "--every", "12"}, true}}) {
    const std::string what = c.fault.front() + (c.fault.size() > 2 ? " " + c.fault[2] : "");
    FaultInTheLoop fault(c.fault, folder_.Root() / "fault");
    ASSERT_TRUE(fault.Ready()) << what;
    for (int recording = 0; recording < RecordingsEach; ++recording) {
      const ChildRun run = Measure({"tone", "--channel", "1", "--frequency", "1000", "--level",
                                    "90", "--settle-ms", SettleMs, "--format", "csv"},
                                   Server());
      ASSERT_TRUE(run.ended) << what;
      if (c.refused) {
        EXPECT_EQ(run.exitCode, 3) << what << ": " << run.out;
        EXPECT_NE(run.err.find("QUORVADLL (sound card): recording refused: "), std::string::npos)
            << what << ": " << run.err;
        EXPECT_LT(CsvRows(run.out).size(), 2u) << what << ": " << run.out;
      } else {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // 1000 Hz lies between bins: the analysis reads it 0.21 dB low.
        EXPECT_NEAR(std::stod(CsvRows(run.out)[1][9]), LoopLevelDbSpl - 0.21, 0.05);
      }
    }
  }
}
