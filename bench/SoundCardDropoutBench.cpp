// soundcard_dropout_bench: how many recordings of the sound card's QUORVADLL pass although a
// drop-out lies in them, and how many clean ones it refuses. It puts tests/soundcard's
// jack_fault_client in the loop between the library's outputs and inputs on the JACK server of
// scripts/with-jack.sh, and records in its own process through the library's operations, a tone
// switched on 50 ms before each recording (the library refuses one within 43 ms of the change):
//   - affected: for each fault (stalls of 15, 30 and 120 ms before and after the client writes
//     its output, a muted period, a stale period, a jump of 100 frames), one in every 12 periods
//     of 256 frames, so that each falls in every recording's 16 periods;
//   - clean: through the client passing the signal on, quiet and with a busy loop on every core.
// A recording passes when it returns its 4095 pairs. The refusals are counted by the cause the
// library writes to standard error; the client's count of periods JACK ran on without it and of
// xruns tells a refused clean recording a real stall of the graph; for an affected recording that
// passes, the bench prints its tone and when the client's faults fell from its request on. Run
// from any folder:
//   scripts/with-jack.sh build/bin/soundcard_dropout_bench [--affected-each N] [--clean N]
//                        [--loaded N] [--case TEXT]
// (--case: only the cases whose name holds TEXT, e.g. "stall"). It exits 1 if an affected
// recording passed or a clean one was refused without an xrun.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/SoundCardLibrary.h"
#include "platform/System.h"

namespace {

using soundcardbench::Pairs;
using soundcardbench::SoundCardLibrary;

constexpr int DefaultAffectedEach = 25;
constexpr int DefaultClean = 500;
constexpr int UsageExit = 2;
constexpr int FailedExit = 1;
constexpr std::int32_t WordsOfARecording = Pairs * 2;
constexpr std::chrono::seconds ClientStartLimit(10);
constexpr std::chrono::milliseconds ClientPoll(10);
// A fault in every 12 periods of the server's 256 frames (10.7 ms, 11 rounded up): one falls in
// each recording's 16 periods.
constexpr int FaultEveryPeriods = 12;
constexpr int PeriodMs = 11;
constexpr std::array<int, 3> StallsMs = {15, 30, 120};
// From switching a tone on to its recording: past the library's 43 ms of settling.
constexpr std::chrono::milliseconds SettleTime(50);

// Tones whose period does not divide the server's 256-frame period: for those a stale period or
// a stalled client's repeated buffer is what was played anyway, no drop-out in the signal.
constexpr std::array<std::int32_t, 7> AffectedHz = {250, 500, 1000, 2000, 4000, 8000, 10000};
// The sweep's frequencies and more, 750, 1500, 3000 and 6000 Hz among them (those repeat every
// period), from amplitude 10000 (-20 dBFS) down to 100 (-60 dBFS).
constexpr std::array<std::int32_t, 12> CleanHz = {100,  250,  500,  750,  1000, 1500,
                                                  2000, 3000, 4000, 6000, 8000, 10000};
constexpr std::array<std::int32_t, 3> CleanAmplitudes = {10000, 1000, 100};
constexpr std::array<std::int32_t, 2> AffectedAmplitudes = {10000, 1000};

struct Case {
  std::string name;
  std::vector<std::string> fault;  // jack_fault_client's arguments after its name
  bool clean = false;
  bool loaded = false;
  int recordings = 0;
  // The longest pause before a recording, drawn evenly: a fault's cycle, so that the faults fall
  // anywhere in the recordings and each meets faults of its own, not only the last one's trail.
  std::chrono::milliseconds mostPause{0};
};

// The causes the library names when it refuses a recording; for clean ones, how many the graph
// itself dropped out in (an xrun from the recording's start to the next one's) and how many
// were refused without one.
struct Counts {
  int recordings = 0, passed = 0, flagged = 0, stale = 0, breaks = 0, unsettled = 0, noAudio = 0,
      other = 0;
  int withXrun = 0, refusedWithoutXrun = 0;
  std::string client;  // the client's own count at its end
  std::vector<std::string> cleanRefusals;
  std::vector<std::string> escapes;  // affected recordings that passed
};

std::int64_t MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// jack_fault_client named "fault" with `arguments`, its standard output in `out`.
class FaultClient {
 public:
  FaultClient(const std::vector<std::string>& arguments, const std::filesystem::path& out)
      : out_(out) {
    std::vector<std::string> argv{
        (std::filesystem::path(platform::ProgramFolder()) / "jack_fault_client").string(), "fault"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
      const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(126);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    const auto limit = std::chrono::steady_clock::now() + ClientStartLimit;
    while (Slurp(out).find("ready") == std::string::npos) {
      if (std::chrono::steady_clock::now() > limit) {
        Stop();
        throw std::runtime_error("jack_fault_client did not start (is it built?)");
      }
      std::this_thread::sleep_for(ClientPoll);
    }
  }
  ~FaultClient() { Stop(); }
  FaultClient(const FaultClient&) = delete;
  FaultClient& operator=(const FaultClient&) = delete;

  // The server's xrun notifications so far.
  int Xruns() const {
    const std::string text = Slurp(out_);
    int xruns = 0;
    for (std::size_t at = text.find("xrun\n"); at != std::string::npos;
         at = text.find("xrun\n", at + 1)) {
      ++xruns;
    }
    return xruns;
  }
  // When the client made its faults, in microseconds on the monotonic clock.
  std::vector<std::int64_t> FaultTimes() const {
    std::istringstream lines(Slurp(out_));
    std::vector<std::int64_t> times;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("fault ", 0) == 0)
        times.push_back(std::strtoll(line.c_str() + 6, nullptr, 10));
    }
    return times;
  }
  // Stops the client; its last line, what it counted.
  std::string Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    const std::string text = Slurp(out_);
    const std::size_t counts = text.find("faults ");
    return counts == std::string::npos ? "" : text.substr(counts, text.find('\n', counts) - counts);
  }

 private:
  std::filesystem::path out_;
  pid_t pid_ = -1;
};

// Standard error into `file` while it lives: the library's lines name each refusal's cause.
class CapturedErrors {
 public:
  explicit CapturedErrors(const std::filesystem::path& file) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDERR_FILENO);
    close(out);
  }
  ~CapturedErrors() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

 private:
  int saved_ = -1;
};

// A busy loop on every core while it lives.
class Load {
 public:
  explicit Load(bool on) {
    if (!on) return;
    for (unsigned core = 0; core < std::max(1u, std::thread::hardware_concurrency()); ++core) {
      threads_.emplace_back([this] {
        std::uint64_t spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) ++spin;
        sink_.fetch_add(spin);
      });
    }
  }
  ~Load() {
    stop_.store(true);
    for (std::thread& thread : threads_) thread.join();
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

void WriteConfiguration(const std::filesystem::path& file) {
  std::ofstream(file) << R"({"host_api": "JACK Audio Connection Kit",
    "output_dbfs_at_amplitude_10000": -20, "input_db_spl_at_full_scale": 110,
    "jack_connections": [["out_0", "fault:in_0"], ["out_1", "fault:in_1"],
                         ["fault:out_0", "in_0"], ["fault:out_1", "in_1"]]})";
}

void Classify(const std::string& errors, Counts& counts) {
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("recording refused: a drop-out") != std::string::npos) {
      ++(line.find("(stale input)") != std::string::npos ? counts.stale : counts.flagged);
    } else if (line.find("recording refused: the input breaks off") != std::string::npos) {
      ++counts.breaks;
    } else if (line.find("recording refused: the tone changed") != std::string::npos) {
      ++counts.unsettled;
    } else if (line.find("delivered no audio") != std::string::npos) {
      ++counts.noAudio;
    }
  }
}

// An affected recording that passed: its tone and the client's faults from a fault cycle before
// its request to its return, in ms from the request (the recording's first pair comes back the
// stream's loop latency after it).
std::string Escape(const std::string& tone, std::int64_t asked, std::int64_t returned,
                   const FaultClient& client) {
  // The client prints a fault within its poll; the last ones may still be on their way.
  std::this_thread::sleep_for(2 * ClientPoll);
  constexpr std::int64_t before = FaultEveryPeriods * PeriodMs * 1000;
  std::string text = tone + "; the request returned after " +
                     std::to_string((returned - asked) / 1000) + " ms; faults at";
  for (const std::int64_t fault : client.FaultTimes()) {
    if (fault >= asked - before && fault <= returned) {
      text += " " + std::to_string((fault - asked) / 1000) + " ms";
    }
  }
  return text;
}

Counts Run(SoundCardLibrary& library, const Case& c, const std::filesystem::path& scratch) {
  Counts counts;
  std::mt19937 random(1);
  std::uniform_int_distribution<std::int64_t> pauseMs(0, c.mostPause.count());
  FaultClient client(c.fault, scratch / "client.out");
  {
    const CapturedErrors captured(scratch / "errors");
    const Load load(c.loaded);
    if (!library.Open()) throw std::runtime_error(c.name + ": the sound card did not open");
    bool lastRefused = false;
    int lastXruns = client.Xruns();
    // Whether the graph dropped out from the last recording's start on.
    const auto judgeLast = [&] {
      const int xruns = client.Xruns();
      if (xruns > lastXruns) ++counts.withXrun;
      if (lastRefused && xruns == lastXruns) ++counts.refusedWithoutXrun;
      lastXruns = xruns;
    };
    for (int recording = 0; recording < c.recordings; ++recording) {
      const auto index = static_cast<std::size_t>(recording);
      const std::int32_t hz =
          c.clean ? CleanHz[index % CleanHz.size()] : AffectedHz[index % AffectedHz.size()];
      const std::int32_t amplitude =
          c.clean ? CleanAmplitudes[index / CleanHz.size() % CleanAmplitudes.size()]
                  : AffectedAmplitudes[index / AffectedHz.size() % AffectedAmplitudes.size()];
      const int channel = 1 + static_cast<int>(index / 2 % 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
      if (recording > 0) judgeLast();
      // Switched on a settle before the recording, on one channel, the other silent.
      library.Frequency(channel, hz);
      library.Amplitudes(channel == 1 ? amplitude : 0, channel == 2 ? amplitude : 0);
      std::this_thread::sleep_for(SettleTime);
      const std::int64_t asked = MonotonicMicros();
      const std::vector<std::int32_t> words = library.Record();
      const std::int64_t returned = MonotonicMicros();
      ++counts.recordings;
      lastRefused = words.size() != static_cast<std::size_t>(WordsOfARecording);
      const std::string tone = "channel " + std::to_string(channel) + ", " + std::to_string(hz) +
                               " Hz, amplitude " + std::to_string(amplitude);
      if (!lastRefused) {
        ++counts.passed;
        if (!c.clean) counts.escapes.push_back(Escape(tone, asked, returned, client));
      } else if (c.clean) {
        counts.cleanRefusals.push_back(tone);
      }
    }
    std::this_thread::sleep_for(c.mostPause);
    judgeLast();
    library.Close();
  }
  counts.client = client.Stop();
  const std::string errors = Slurp(scratch / "errors");
  Classify(errors, counts);
  counts.other = counts.recordings - counts.passed - counts.flagged - counts.stale - counts.breaks -
                 counts.unsettled - counts.noAudio;
  if (!counts.cleanRefusals.empty()) {
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("QUORVADLL (sound card)") != std::string::npos) {
        counts.cleanRefusals.push_back(line);
      }
    }
  }
  return counts;
}

bool ReadCount(std::string_view text, int& count) {
  char* end = nullptr;
  const long value = std::strtol(std::string(text).c_str(), &end, 10);
  if (*end != '\0' || value < 0 || value > 100000) return false;
  count = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int affectedEach = DefaultAffectedEach, clean = DefaultClean, loaded = DefaultClean;
  std::string only;
  for (int arg = 1; arg < argc; arg += 2) {
    const std::string_view option = argv[arg];
    const bool read = arg + 1 < argc &&
                      ((option == "--affected-each" && ReadCount(argv[arg + 1], affectedEach)) ||
                       (option == "--clean" && ReadCount(argv[arg + 1], clean)) ||
                       (option == "--loaded" && ReadCount(argv[arg + 1], loaded)) ||
                       (option == "--case" && !(only = argv[arg + 1]).empty()));
    if (!read) {
      std::fprintf(stderr,
                   "usage: soundcard_dropout_bench [--affected-each N] [--clean N] [--loaded N] "
                   "[--case TEXT]\n");
      return UsageExit;
    }
  }
  if (!soundcardbench::UseTestJackServer()) {
    std::fprintf(stderr, "QUORVA_TEST_JACK_SERVER is not set: run under scripts/with-jack.sh\n");
    return FailedExit;
  }
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("quorva_dropout_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  WriteConfiguration(scratch / "loop.json");
  setenv("QUORVA_SOUNDCARD_CONFIG", (scratch / "loop.json").c_str(), 1);

  const auto every = [](std::vector<std::string> fault) {
    fault.insert(fault.end(), {"--every", std::to_string(FaultEveryPeriods)});
    return fault;
  };
  const auto cycle = [](int stallMs) {
    return std::chrono::milliseconds(FaultEveryPeriods * PeriodMs + stallMs);
  };
  std::vector<Case> cases;
  for (const char* when : {"stall-before", "stall-after"}) {
    for (const int ms : StallsMs) {
      cases.push_back({std::string(when) + " " + std::to_string(ms) + " ms",
                       every({when, "--ms", std::to_string(ms)}), false, false, affectedEach,
                       cycle(ms)});
    }
  }
  cases.push_back({"mute", every({"mute"}), false, false, affectedEach, cycle(0)});
  cases.push_back({"stale", every({"stale"}), false, false, affectedEach, cycle(0)});
  cases.push_back({"jump 100 frames", every({"jump", "--frames", "100"}), false, false,
                   affectedEach, cycle(0)});
  cases.push_back({"clean", {"pass"}, true, false, clean, cycle(0)});
  cases.push_back({"clean, loaded", {"pass"}, true, true, loaded, cycle(0)});

  int status = 0;
  try {
    SoundCardLibrary library;
    std::printf("%-20s %5s %6s %7s %5s %6s %9s %8s %5s %5s %9s  %s\n", "case", "made", "passed",
                "flagged", "stale", "breaks", "unsettled", "no-audio", "other", "xrun", "refused-0",
                "fault client");
    int affectedMade = 0, affectedPassed = 0, cleanMade = 0, cleanRefused = 0, cleanXrun = 0;
    for (const Case& c : cases) {
      if (c.recordings == 0 || c.name.find(only) == std::string::npos) continue;
      const Counts counts = Run(library, c, scratch);
      std::printf("%-20s %5d %6d %7d %5d %6d %9d %8d %5d %5d %9d  %s\n", c.name.c_str(),
                  counts.recordings, counts.passed, counts.flagged, counts.stale, counts.breaks,
                  counts.unsettled, counts.noAudio, counts.other, counts.withXrun,
                  counts.refusedWithoutXrun, counts.client.c_str());
      for (const std::string& refusal : counts.cleanRefusals) {
        std::printf("    refused: %s\n", refusal.c_str());
      }
      for (const std::string& escape : counts.escapes) {
        std::printf("    passed: %s\n", escape.c_str());
      }
      std::fflush(stdout);
      if (c.clean) {
        cleanMade += counts.recordings;
        cleanRefused += counts.refusedWithoutXrun;
        cleanXrun += counts.withXrun;
      } else {
        affectedMade += counts.recordings;
        affectedPassed += counts.passed;
      }
    }
    std::printf(
        "affected: %d of %d passed; clean: %d of %d refused without an xrun of the graph "
        "(%d made while the graph dropped out)\n",
        affectedPassed, affectedMade, cleanRefused, cleanMade, cleanXrun);
    if (affectedPassed != 0 || cleanRefused != 0) status = FailedExit;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "soundcard_dropout_bench: %s\n", problem.what());
    status = FailedExit;
  }
  std::filesystem::remove_all(scratch);
  return status;
}
