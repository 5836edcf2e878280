// jack_fault_client: a JACK client that sits in a loop between the sound card library's outputs
// and its inputs (two inputs in_0, in_1 copied to two outputs out_0, out_1) and breaks it the way
// a misbehaving client on a real bench does: every few periods its process callback stalls
// before or after it writes its output, or it mutes periods, leaves a period's output stale, or
// skips and repeats frames; with no fault it passes the signal on, optionally delayed. The host
// flags the stalls (they overrun the period); mutes, stale periods and jumps it cannot see. It
// prints "ready" once its ports exist, "xrun" on each of the server's xrun notifications, "fault
// T" for each fault it makes (T: microseconds on the system's monotonic clock, so that a caller
// can place the fault in its own recordings), and runs until SIGTERM or SIGINT; then it prints what
// it did and saw of the graph: "faults N missed-periods N xruns N" (periods JACK's frame clock ran
// on while this client was not called), so that a refusal with no fault asked for can be told a
// real stall of the graph.
//
// Usage: jack_fault_client NAME FAULT [--ms N] [--every N] [--periods N] [--frames N]
//   FAULT   pass | stall-before | stall-after | mute | stale | jump
//   --ms      the stall's length in milliseconds (stall-before, stall-after)
//   --every   periods from one fault to the next (all but pass)
//   --periods periods a mute or a stale output lasts
//   --frames  the delay of the signal in frames; a jump alternately skips and repeats that many
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int Channels = 2;
// Frames the delay line keeps: far more than any delay and period a test asks for.
constexpr std::size_t HistoryFrames = 1 << 16;
constexpr int UsageExit = 2;
constexpr int JackExit = 1;
// How often the main thread looks for what the process callback did.
constexpr int PollMs = 10;

enum class Fault { Pass, StallBefore, StallAfter, Mute, Stale, Jump };

struct Settings {
  std::string name;
  Fault fault = Fault::Pass;
  int stallMs = 0;
  int everyPeriods = 1;
  int faultPeriods = 1;
  int frames = 0;
};

struct Client {
  Settings settings;
  jack_client_t* jack = nullptr;
  std::array<jack_port_t*, Channels> in{};
  std::array<jack_port_t*, Channels> out{};
  std::array<std::vector<float>, Channels> history;
  std::array<std::vector<float>, Channels> lastOutput;
  std::vector<float> discarded;  // where a stale period's fresh output goes
  std::uint64_t written = 0;     // frames written into the history
  std::uint64_t period = 0;
  int faultLeft = 0;     // periods of the running mute or stale output
  bool skipNext = true;  // a jump skips first, then repeats
  int delay = 0;         // frames from the history's newest to the output
  std::atomic<std::uint64_t> faults{0};
  // Periods in which JACK's frame clock moved on by more than one period between two calls.
  std::atomic<std::uint64_t> missedPeriods{0};
  std::atomic<std::uint64_t> xruns{0};
  // When the last fault was made, on the monotonic clock: the process callback must not print.
  std::atomic<std::int64_t> lastFaultMicros{0};
  jack_nframes_t lastFrameTime = 0;
  bool called = false;
};

std::atomic<bool> stop{false};

void Stop(int) { stop.store(true); }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The input into the history and the delayed history out, for one channel.
void Pass(Client& client, int channel, const float* in, float* out, jack_nframes_t frames) {
  std::vector<float>& history = client.history[channel];
  for (jack_nframes_t frame = 0; frame < frames; ++frame) {
    history[(client.written + frame) % HistoryFrames] = in[frame];
  }
  for (jack_nframes_t frame = 0; frame < frames; ++frame) {
    const std::uint64_t at = client.written + frame - static_cast<std::uint64_t>(client.delay);
    out[frame] = history[at % HistoryFrames];
  }
}

int Process(jack_nframes_t frames, void* user) {
  Client& client = *static_cast<Client*>(user);
  const Settings& settings = client.settings;
  const bool faultNow = settings.fault != Fault::Pass &&
                        client.period % static_cast<std::uint64_t>(settings.everyPeriods) ==
                            static_cast<std::uint64_t>(settings.everyPeriods - 1);
  ++client.period;
  if (faultNow) {
    client.faults.fetch_add(1);
    client.lastFaultMicros.store(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  const jack_nframes_t now = jack_last_frame_time(client.jack);
  if (client.called && now - client.lastFrameTime > frames) {
    client.missedPeriods.fetch_add((now - client.lastFrameTime) / frames - 1);
  }
  client.called = true;
  client.lastFrameTime = now;
  if (faultNow && settings.fault == Fault::StallBefore) Sleep(settings.stallMs);
  if (faultNow && (settings.fault == Fault::Mute || settings.fault == Fault::Stale)) {
    client.faultLeft = settings.faultPeriods;
  }
  if (faultNow && settings.fault == Fault::Jump) {
    client.delay = client.skipNext ? 0 : settings.frames;
    client.skipNext = !client.skipNext;
  }
  for (int channel = 0; channel < Channels; ++channel) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(client.in[channel], frames));
    auto* out = static_cast<float*>(jack_port_get_buffer(client.out[channel], frames));
    std::vector<float>& last = client.lastOutput[channel];
    if (client.faultLeft > 0 && settings.fault == Fault::Stale && last.size() == frames) {
      client.discarded.resize(frames);
      Pass(client, channel, in, client.discarded.data(), frames);
      std::copy(last.begin(), last.end(), out);
      continue;
    }
    Pass(client, channel, in, out, frames);
    if (client.faultLeft > 0 && settings.fault == Fault::Mute) std::fill(out, out + frames, 0.0f);
    last.assign(out, out + frames);
  }
  client.written += frames;
  if (client.faultLeft > 0) --client.faultLeft;
  if (faultNow && settings.fault == Fault::StallAfter) Sleep(settings.stallMs);
  return 0;
}

// On JACK's notification thread, not the process thread: it may write.
int CountXrun(void* user) {
  static_cast<Client*>(user)->xruns.fetch_add(1);
  std::printf("xrun\n");
  std::fflush(stdout);
  return 0;
}

bool ReadFault(std::string_view text, Fault& fault) {
  const std::array<std::pair<std::string_view, Fault>, 6> names{
      {{"pass", Fault::Pass},
       {"stall-before", Fault::StallBefore},
       {"stall-after", Fault::StallAfter},
       {"mute", Fault::Mute},
       {"stale", Fault::Stale},
       {"jump", Fault::Jump}}};
  for (const auto& [name, value] : names) {
    if (text == name) {
      fault = value;
      return true;
    }
  }
  return false;
}

bool ReadSettings(int argc, char** argv, Settings& settings) {
  if (argc < 3 || (argc - 3) % 2 != 0 || !ReadFault(argv[2], settings.fault)) return false;
  settings.name = argv[1];
  for (int arg = 3; arg < argc; arg += 2) {
    const std::string_view option = argv[arg];
    char* end = nullptr;
    const long value = std::strtol(argv[arg + 1], &end, 10);
    if (*end != '\0' || value < 0 || value > static_cast<long>(HistoryFrames) / 2) return false;
    const int whole = static_cast<int>(value);
    if (option == "--ms") {
      settings.stallMs = whole;
    } else if (option == "--every") {
      settings.everyPeriods = std::max(whole, 1);
    } else if (option == "--periods") {
      settings.faultPeriods = whole;
    } else if (option == "--frames") {
      settings.frames = whole;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Client client;
  if (!ReadSettings(argc, argv, client.settings)) {
    std::fprintf(stderr,
                 "usage: jack_fault_client NAME pass|stall-before|stall-after|mute|stale|jump "
                 "[--ms N] [--every N] [--periods N] [--frames N]\n");
    return UsageExit;
  }
  client.delay = client.settings.frames;
  for (auto& history : client.history) history.assign(HistoryFrames, 0.0f);
  jack_status_t status{};
  client.jack = jack_client_open(client.settings.name.c_str(), JackNoStartServer, &status);
  if (client.jack == nullptr) {
    std::fprintf(stderr, "jack_fault_client: no JACK server (status 0x%x)\n",
                 static_cast<unsigned>(status));
    return JackExit;
  }
  for (int channel = 0; channel < Channels; ++channel) {
    const std::string index = std::to_string(channel);
    client.in[channel] = jack_port_register(client.jack, ("in_" + index).c_str(),
                                            JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    client.out[channel] = jack_port_register(client.jack, ("out_" + index).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (client.in[channel] == nullptr || client.out[channel] == nullptr) {
      std::fprintf(stderr, "jack_fault_client: cannot register its ports\n");
      return JackExit;
    }
  }
  jack_set_process_callback(client.jack, Process, &client);
  jack_set_xrun_callback(client.jack, CountXrun, &client);
  signal(SIGTERM, Stop);
  signal(SIGINT, Stop);
  if (jack_activate(client.jack) != 0) {
    std::fprintf(stderr, "jack_fault_client: cannot activate\n");
    return JackExit;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // The last fault of each poll: a fault in every period (--every 1) may go unprinted, its count
  // not.
  std::int64_t printedFault = 0;
  while (!stop.load()) {
    Sleep(PollMs);
    const std::int64_t fault = client.lastFaultMicros.load();
    if (fault == printedFault) continue;
    printedFault = fault;
    std::printf("fault %lld\n", static_cast<long long>(fault));
    std::fflush(stdout);
  }
  jack_deactivate(client.jack);
  jack_client_close(client.jack);
  std::printf("faults %llu missed-periods %llu xruns %llu\n",
              static_cast<unsigned long long>(client.faults.load()),
              static_cast<unsigned long long>(client.missedPeriods.load()),
              static_cast<unsigned long long>(client.xruns.load()));
  return 0;
}
