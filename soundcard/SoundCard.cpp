#include "soundcard/SoundCard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <variant>

#include "quorvadll/CallRules.h"
#include "quorvadll/DspFunction.h"
#include "quorvadll/ProgramFile.h"
#include "quorvadll/WordScale.h"
#include "soundcard/DropoutCheck.h"
#include "soundcard/LibraryFolder.h"
#include "soundcard/SoundCardConfig.h"

namespace quorva_soundcard {
namespace {

using quorva_dll::SampleRateHz;

// How much longer than its own frames and the loop latency a recording may take before the
// device counts as gone: scheduling and a buffer or two of the host.
constexpr std::chrono::milliseconds RecordingSlack(1000);

// Decibels of a decade of an amplitude ratio.
constexpr double AmplitudeDecibels = 20.0;

// Output and input levels as the configuration gives them, in the device's numbers: amplitude
// 10000 plays at the configured dBFS, and an input sine of full scale records the words the
// test module reads as the configured dB SPL.
SampleScale ScaleOf(const SoundCardConfig& config) {
  return SampleScale{
      std::pow(10.0, config.outputDbfsAtFullAmplitude / AmplitudeDecibels) /
          quorva_dll::FullLevelAmplitude,
      quorva_dll::WordAmplitudeAtFullLevel() *
          std::pow(10.0, (config.inputDbSplAtFullScale - quorva_dll::FullLevelDbSpl) /
                             AmplitudeDecibels)};
}

std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void OpenStream(SoundCard& card) {
  try {
    const SoundCardConfig config =
        LoadConfig(FindConfig(Variable(ConfigVariable), LibraryFolder()));
    card.stream = std::make_unique<AudioStream>(config, ScaleOf(config), PairsPerRecording);
  } catch (const ConfigError& problem) {
    Report(std::string("configuration ") + problem.what());
  } catch (const StreamError& problem) {
    Report(problem.what());
  }
}

// "the tone changed 12 ms before the recording on 'system' (JACK Audio Connection Kit); it needs
// 43 ms to settle"
std::string UnsettledText(std::int64_t framesSinceChange, const std::string& device) {
  constexpr std::int64_t MillisecondsPerSecond = 1000;
  // The time the tone needs rounded up, the time it had down: never the same figure.
  constexpr std::int64_t NeededMs =
      (SettleFrames * MillisecondsPerSecond + SampleRateHz - 1) / SampleRateHz;
  const std::string when =
      framesSinceChange < 0
          ? "during the recording"
          : std::to_string(framesSinceChange * MillisecondsPerSecond / SampleRateHz) +
                " ms before the recording";
  return "the tone changed " + when + " on " + device + "; it needs " + std::to_string(NeededMs) +
         " ms to settle";
}

// Waits, bounded, for the recording asked for; its words, or none with the cause reported.
std::vector<std::int32_t> AwaitRecording(SoundCard& card) {
  if (card.streamLost || card.stream->Stopped()) {
    card.streamLost = true;
    Report(card.stream->Description() + " has stopped: no recording");
    return {};
  }
  SignalPath& path = card.stream->Path();
  const auto own = std::chrono::microseconds(
      (card.stream->LoopLatencyFrames() + static_cast<std::int64_t>(PairsPerRecording)) * 1000000 /
      SampleRateHz);
  const auto limit = std::chrono::steady_clock::now() + own + RecordingSlack;
  RecordingState state = path.State();
  while (state == RecordingState::Requested || state == RecordingState::Running) {
    if (std::chrono::steady_clock::now() > limit || card.stream->Stopped()) {
      card.streamLost = true;
      Report(
          card.stream->Description() + " delivered no audio for the recording within " +
          std::to_string(
              std::chrono::duration_cast<std::chrono::milliseconds>(own + RecordingSlack).count()) +
          " ms: the device or its server has gone");
      return {};
    }
    std::this_thread::sleep_for(PollInterval);
    state = path.State();
  }
  if (state == RecordingState::Unsettled) {
    Report("recording refused: " +
           UnsettledText(path.FramesSinceTonesChanged(), card.stream->Description()));
    return {};
  }
  if (state == RecordingState::DropOut) {
    Report("recording refused: a drop-out (" + TroubleText(path.DropOutTrouble()) + ") on " +
           card.stream->Description() + " while it was made");
    return {};
  }
  if (const auto signalBreak = FindSignalBreak(path.Signal())) {
    Report("recording refused: " + BreakText(*signalBreak) + " on " + card.stream->Description());
    return {};
  }
  const std::span<const std::int32_t> words = path.Words();
  return {words.begin(), words.end()};
}

}  // namespace

SoundCard& TheSoundCard() {
  // Never destroyed: a program that ends without QV_Close must not wait for a device at exit.
  static SoundCard* const card = new SoundCard;
  return *card;
}

void Report(std::string_view text) {
  std::fprintf(stderr, "QUORVADLL (sound card): %.*s\n", static_cast<int>(text.size()),
               text.data());
  std::fflush(stderr);
}

void LoadProgram(SoundCard& card, std::string_view path) {
  UnloadProgram(card);
  const Program program = quorva_dll::ReadProgramFile(path);
  if (program == Program::Calibration) {
    OpenStream(card);
    if (!card.stream) return;
  }
  if (program == Program::BandPass) {
    Report("the band-pass program keeps its gains; a sound card has no DSP to apply them");
  }
  card.program = program;
}

void UnloadProgram(SoundCard& card) {
  // A stream whose device has gone is let go, not closed: closing it waits for the device
  // (PortAudio's JACK host API waits up to ten minutes for a dead server), and a device that only
  // stalled may still call back into its signal path, which must therefore stay.
  if (card.streamLost) static_cast<void>(card.stream.release());
  card = SoundCard{};
}

void RunFunction(SoundCard& card, std::int32_t code, std::int32_t count) {
  const std::optional<quorva_dll::DspCommand> command =
      quorva_dll::DecodeDspFunction(card.program, code, card.staged, count);
  // The calibration program's functions play and record on the stream it opened.
  if (!command || (card.program == Program::Calibration && !card.stream)) return;
  std::visit(quorva_dll::Handlers{
                 [&](const quorva_dll::SetAmplitudes& set) {
                   card.tones.amplitude = set.amplitude;
                   card.stream->Path().SetTones(card.tones);
                 },
                 [&](const quorva_dll::SetFrequency& set) {
                   card.tones.frequencyHz[set.channel] = set.frequencyHz;
                   card.stream->Path().SetTones(card.tones);
                 },
                 [&](const quorva_dll::StartRecording&) {
                   card.stream->Path().RequestRecording();
                   card.recordingAsked = true;
                 },
                 [&](const quorva_dll::SetBandGains& set) { card.bandGains = set.gains; }},
             *command);
}

std::int32_t ReadyBytes(SoundCard& card, std::int32_t code) {
  if (code != device::RecordFunction || card.program != Program::Calibration) return 0;
  if (card.recordingAsked) {
    card.recordingAsked = false;
    card.recording = AwaitRecording(card);
  }
  return quorva_dll::RecordingBytes(card.recording);
}

}  // namespace quorva_soundcard
