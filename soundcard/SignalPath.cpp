#include "soundcard/SignalPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "quorvadll/WordScale.h"

namespace quorva_soundcard {
namespace {

using quorva_dll::SampleRateHz;

// The phase step of a frequency in whole 1/SampleRateHz cycles: frequencies repeat every
// SampleRateHz, and a negative one steps backwards, which inverts the tone.
std::int32_t PhaseStep(std::int32_t frequencyHz) {
  return ((frequencyHz % SampleRateHz) + SampleRateHz) % SampleRateHz;
}

// Words as the device's converters give them: rounded to the nearest, saturated at the ends.
std::int32_t ToWord(double value) {
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), low, high));
}

}  // namespace

SignalPath::SignalPath(SampleScale scale, std::int64_t loopLatencyFrames,
                       std::size_t pairsPerRecording)
    : scale_(scale),
      loopLatencyFrames_(loopLatencyFrames),
      sine_(SampleRateHz),
      words_(pairsPerRecording * ChannelCount) {
  for (std::int32_t step = 0; step < SampleRateHz; ++step) {
    sine_[static_cast<std::size_t>(step)] =
        static_cast<float>(std::sin(2.0 * std::numbers::pi * step / SampleRateHz));
  }
}

void SignalPath::SetTones(const Tones& tones) {
  const std::lock_guard lock(shared_);
  requestedTones_ = tones;
}

void SignalPath::RequestRecording() {
  const std::lock_guard lock(shared_);
  recordingRequested_ = true;
  dropOutTrouble_.store(NoTrouble);
  state_.store(RecordingState::Requested);
}

RecordingState SignalPath::State() const { return state_.load(std::memory_order_acquire); }

unsigned SignalPath::DropOutTrouble() const { return dropOutTrouble_.load(); }

std::span<const std::int32_t> SignalPath::Words() const {
  if (State() != RecordingState::Done) return {};
  return words_;
}

std::int64_t SignalPath::FramesProcessed() const { return framesProcessed_.load(); }

void SignalPath::Process(const float* input, float* output, std::size_t frames, unsigned trouble) {
  TakeRequests();
  if (input == nullptr) trouble |= InputUnderflow;
  if (recording_ && trouble != NoTrouble) {
    dropOutTrouble_.store(trouble);
    Finish(RecordingState::DropOut);
  }
  Generate(output, frames);
  if (recording_) Capture(input, frames);
  framesProcessed_.store(framesProcessed_.load() + static_cast<std::int64_t>(frames));
}

void SignalPath::TakeRequests() {
  std::unique_lock lock(shared_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  tones_ = requestedTones_;
  if (!recordingRequested_) return;
  recordingRequested_ = false;
  // The first frame this buffer generates, as it comes back at the inputs.
  recording_ = true;
  state_.store(RecordingState::Running);
  recordingStartFrame_ = framesProcessed_.load() + loopLatencyFrames_;
  pairsFilled_ = 0;
}

void SignalPath::Generate(float* output, std::size_t frames) {
  for (int channel = 0; channel < ChannelCount; ++channel) {
    const float peak = static_cast<float>(
        std::clamp(tones_.amplitude[channel] * scale_.outputPerAmplitude, -1.0, 1.0));
    const std::int32_t step = PhaseStep(tones_.frequencyHz[channel]);
    std::int32_t phase = phase_[channel];
    for (std::size_t frame = 0; frame < frames; ++frame) {
      output[frame * ChannelCount + channel] = peak * sine_[static_cast<std::size_t>(phase)];
      phase += step;
      if (phase >= SampleRateHz) phase -= SampleRateHz;
    }
    phase_[channel] = phase;
  }
}

void SignalPath::Capture(const float* input, std::size_t frames) {
  const std::int64_t first = framesProcessed_.load();
  const std::size_t pairs = words_.size() / ChannelCount;
  for (std::size_t frame = 0; frame < frames && pairsFilled_ < pairs; ++frame) {
    if (first + static_cast<std::int64_t>(frame) < recordingStartFrame_) continue;
    // The device gives input 2 first in every pair.
    const float* sample = input + frame * ChannelCount;
    words_[pairsFilled_ * ChannelCount] = ToWord(sample[1] * scale_.wordsPerFullScale);
    words_[pairsFilled_ * ChannelCount + 1] = ToWord(sample[0] * scale_.wordsPerFullScale);
    ++pairsFilled_;
  }
  if (pairsFilled_ == pairs) Finish(RecordingState::Done);
}

void SignalPath::Finish(RecordingState state) {
  recording_ = false;
  RecordingState running = RecordingState::Running;
  state_.compare_exchange_strong(running, state, std::memory_order_release);
}

}  // namespace quorva_soundcard
