// The sound card's recording, from its request to its words. `RecordOnJack` runs the built
// QUORVADLL of bin/soundcard on the JACK server of scripts/with-jack.sh (QUORVA_TEST_JACK_SERVER;
// skipped without it), loopback wired, and times QV_DSPFuncTx(201) to the end of QV_GetIntArray
// in real time; `SignalPathRecording` times the library's own work on one recording's buffers
// (generating both tones and capturing 4095 pairs), without an audio device, and
// `DropoutCheckOfARecording` its check of a recording against the tones played.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/SoundCardLibrary.h"
#include "soundcard/DropoutCheck.h"
#include "soundcard/SignalPath.h"

namespace {

constexpr double Rate = 24000.0;
using soundcardbench::Pairs;
// The JACK server of scripts/with-jack.sh runs 256 frames a period; the loop's latency, as the
// stream reports it, is one period.
constexpr int PeriodFrames = 256;
constexpr double OwnMilliseconds = Pairs * 1000.0 / Rate;
constexpr double LatencyMilliseconds = PeriodFrames * 1000.0 / Rate;
// A recording completes one buffer after its last pair's, whose flags may come in the next.
constexpr double LateFlagMilliseconds = PeriodFrames * 1000.0 / Rate;

void RecordOnJack(benchmark::State& state) {
  if (!soundcardbench::UseTestJackServer()) {
    state.SkipWithError("QUORVA_TEST_JACK_SERVER is not set: run under scripts/with-jack.sh");
    return;
  }
  const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                       ("quorva_bench_" + std::to_string(getpid()) + ".json");
  std::ofstream(config) << R"({"host_api": "JACK Audio Connection Kit",
    "jack_connections": [["out_0", "in_0"], ["out_1", "in_1"]]})";
  setenv("QUORVA_SOUNDCARD_CONFIG", config.c_str(), 1);
  soundcardbench::SoundCardLibrary library;
  if (!library.Open()) {
    state.SkipWithError("the sound card did not open");
    return;
  }
  double total = 0, most = 0, least = 1e9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::int32_t> words = library.Record();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (words.size() != static_cast<std::size_t>(Pairs) * 2) {
      state.SkipWithError("a recording failed");
    }
    state.SetIterationTime(seconds);
    total += seconds * 1000.0, most = std::max(most, seconds * 1000.0),
                               least = std::min(least, seconds * 1000.0);
  }
  library.Close();
  std::filesystem::remove(config);
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["MeanMilliseconds"] = mean;
  state.counters["LeastMilliseconds"] = least;
  state.counters["MostMilliseconds"] = most;
  // Beyond the pairs' own time, the loop's latency and the buffer a late flag may come in.
  constexpr double Least = OwnMilliseconds + LatencyMilliseconds + LateFlagMilliseconds;
  state.counters["MeanBeyondMilliseconds"] = mean - Least;
  state.counters["MostBeyondMilliseconds"] = most - Least;
}
BENCHMARK(RecordOnJack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Both channels playing, as the library's signal path meets them.
quorva_soundcard::Tones BothTones() {
  quorva_soundcard::Tones tones;
  tones.amplitude = {10000, 10000};
  tones.frequencyHz = {1000, 1500};
  return tones;
}

// One buffer through a loop of one buffer's latency, as the stream reports it: its input is the
// output of the one before.
void RunLoop(quorva_soundcard::SignalPath& path, std::vector<float>& input,
             std::vector<float>& output) {
  input = output;
  path.Process(input.data(), output.data(), PeriodFrames, quorva_soundcard::NoTrouble);
}

// A recording through that loop; whether it completed.
bool RecordThroughLoop(quorva_soundcard::SignalPath& path, std::vector<float>& output) {
  using quorva_soundcard::RecordingState;
  path.RequestRecording();
  std::vector<float> input(output.size());
  RecordingState state = path.State();
  while (state == RecordingState::Requested || state == RecordingState::Running) {
    RunLoop(path, input, output);
    state = path.State();
  }
  return state == RecordingState::Done;
}

// Both tones switched on and run until they have settled, as a recording needs.
void SettleBothTones(quorva_soundcard::SignalPath& path, std::vector<float>& output) {
  path.SetTones(BothTones());
  std::vector<float> input(output.size());
  for (std::int64_t frames = 0; frames < quorva_soundcard::SettleFrames; frames += PeriodFrames) {
    RunLoop(path, input, output);
  }
}

void SignalPathRecording(benchmark::State& state) {
  using namespace quorva_soundcard;
  SignalPath path(SampleScale{0.1 / 10000.0, 1.0e7}, PeriodFrames, Pairs);
  std::vector<float> output(PeriodFrames * ChannelCount);
  SettleBothTones(path, output);
  for (auto _ : state) {
    if (!RecordThroughLoop(path, output)) {
      state.SkipWithError("a recording was refused");
      return;
    }
    const auto words = path.Words();
    std::vector<std::int32_t> copy(words.begin(), words.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(SignalPathRecording)->Unit(benchmark::kMicrosecond);

// The check of a complete recording against the tones played, both inputs checkable (each hears
// a tone), as the library runs it before it hands the words back.
void DropoutCheckOfARecording(benchmark::State& state) {
  using namespace quorva_soundcard;
  SignalPath path(SampleScale{0.1 / 10000.0, 1.0e7}, PeriodFrames, Pairs);
  std::vector<float> output(PeriodFrames * ChannelCount);
  SettleBothTones(path, output);
  if (!RecordThroughLoop(path, output) || FindSignalBreak(path.Signal())) {
    state.SkipWithError("the recording was refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FindSignalBreak(path.Signal()));
}
BENCHMARK(DropoutCheckOfARecording)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
