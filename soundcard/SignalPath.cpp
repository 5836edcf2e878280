#include "soundcard/SignalPath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "quorvadll/WordScale.h"

namespace quorva_soundcard {
namespace {

using quorva_dll::SampleRateHz;

// The generator's steps from a sine to its quadrature.
constexpr std::int32_t QuarterCycle = SampleRateHz / 4;

// The phase step of a frequency in whole 1/SampleRateHz cycles: frequencies repeat every
// SampleRateHz, and a negative one steps backwards, which inverts the tone.
std::int32_t PhaseStep(std::int32_t frequencyHz) {
  // The remainder keeps the sign in C++, so the rate is added and reduced again: -1000 becomes
  // 23000 and 25000 becomes 1000.
  return ((frequencyHz % SampleRateHz) + SampleRateHz) % SampleRateHz;
}

// Words as the device's converters give them: rounded to the nearest, saturated at the ends.
std::int32_t ToWord(double value) {
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), low, high));
}

// A tone's output peak: full scale at most.
float Peak(std::int32_t amplitude, SampleScale scale) {
  return static_cast<float>(std::clamp(amplitude * scale.outputPerAmplitude, -1.0, 1.0));
}

}  // namespace

SignalPath::SignalPath(SampleScale scale, std::int64_t loopLatencyFrames,
                       std::size_t pairsPerRecording)
    : scale_(scale),
      loopLatencyFrames_(loopLatencyFrames),
      sine_(SampleRateHz),
      words_(pairsPerRecording * ChannelCount),
      played_((HeadFrames + pairsPerRecording + TailFrames) * ChannelCount * 2),
      recorded_((HeadFrames + pairsPerRecording + TailFrames) * ChannelCount),
      recentInput_(HeadFrames * ChannelCount),
      lastInput_(MostBufferFrames * ChannelCount),
      lastOutput_(MostBufferFrames * ChannelCount) {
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
  // The flag and the state change under one lock, so the audio thread cannot set Running before
  // Requested is stored.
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

RecordingSignal SignalPath::Signal() const {
  if (State() != RecordingState::Done) return {};
  return {played_, recorded_};
}

std::int64_t SignalPath::FramesSinceTonesChanged() const { return framesSinceTonesChanged_.load(); }

std::int64_t SignalPath::FramesProcessed() const { return framesProcessed_.load(); }

void SignalPath::Process(const float* input, float* output, std::size_t frames, unsigned flagged) {
  TakeRequests();
  const std::int64_t first = framesProcessed_.load();
  if (input == nullptr) flagged |= InputUnderflow;
  Generate(output, frames);
  const unsigned trouble = BufferTrouble(input, output, frames, flagged);
  if (trouble != NoTrouble) Suspect(first, frames, trouble);
  if (recording_ && input != nullptr) Capture(input, frames);
  KeepRecentInput(input, frames);
  // Complete once a flag of its last pair's buffer can no longer come (this buffer's flags have
  // been weighed above) and its tail has come back.
  if (recording_ && lastPairBufferEnd_ >= 0 && first >= lastPairBufferEnd_ &&
      framesFilled_ == recorded_.size() / ChannelCount) {
    Finish(RecordingState::Done);
  }
  const std::int64_t processed = first + static_cast<std::int64_t>(frames);
  framesProcessed_.store(processed);
  if (recording_ && lastPairBufferEnd_ < 0 &&
      framesFilled_ >= HeadFrames + words_.size() / ChannelCount) {
    lastPairBufferEnd_ = processed;
  }
}

unsigned SignalPath::BufferTrouble(const float* input, const float* output, std::size_t frames,
                                   unsigned flagged) {
  const std::size_t samples = frames * ChannelCount;
  const std::int64_t first = framesProcessed_.load();
  const bool comparable = frames == lastFrames_;
  const bool outputRepeats =
      comparable && std::equal(output, output + samples, lastOutput_.begin());
  if (outputRepeats || !comparable)
    outputChangingSince_ = first + static_cast<std::int64_t>(frames);
  unsigned trouble = flagged;
  if (input != nullptr && comparable) {
    // The input holds what was played a loop latency ago: stale if it repeats although every
    // buffer played over that time differed from the one before.
    const bool inputRepeats = std::equal(input, input + samples, lastInput_.begin());
    const bool silent = std::all_of(input, input + samples, [](float x) { return x == 0.0f; });
    const std::int64_t heldFrom = first - loopLatencyFrames_ - static_cast<std::int64_t>(frames);
    if (inputRepeats && !silent && outputChangingSince_ <= heldFrom) trouble |= StaleInput;
  }
  if (input == nullptr || frames > MostBufferFrames) {
    lastFrames_ = 0;
    return trouble;
  }
  std::copy(input, input + samples, lastInput_.begin());
  std::copy(output, output + samples, lastOutput_.begin());
  lastFrames_ = frames;
  return trouble;
}

void SignalPath::Suspect(std::int64_t first, std::size_t frames, unsigned trouble) {
  // A new stall's trouble, or more of the one that runs.
  suspectTrouble_ = first >= suspectUntil_ ? trouble : suspectTrouble_ | trouble;
  // What the stall left in the loop comes back within the loop latency. A recording runs from
  // the buffer its request is taken in (trouble that still holds its head refuses it there) to
  // the one after its last pair's (which may flag that one late) and on until its tail has come
  // back: trouble in any of them refuses it.
  suspectUntil_ =
      std::max(suspectUntil_, first + static_cast<std::int64_t>(frames) + loopLatencyFrames_);
  if (recording_) {
    dropOutTrouble_.store(suspectTrouble_);
    Finish(RecordingState::DropOut);
  }
}

void SignalPath::TakeRequests() {
  std::unique_lock lock(shared_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  if (requestedTones_.amplitude != tones_.amplitude ||
      requestedTones_.frequencyHz != tones_.frequencyHz) {
    tonesChangedFrame_ = framesProcessed_.load();
    // The running recording would hold the change and what has not settled after it.
    if (recording_) Unsettled();
  }
  tones_ = requestedTones_;
  if (!recordingRequested_) return;
  recordingRequested_ = false;
  // The first frame this buffer generates, as it comes back at the inputs.
  recording_ = true;
  state_.store(RecordingState::Running);
  requestFrame_ = framesProcessed_.load();
  recordingStartFrame_ = requestFrame_ + loopLatencyFrames_;
  framesFilled_ = 0;
  lastPairBufferEnd_ = -1;
  // A stall that has just been still holds the loop, or held the head (nothing before the stream
  // started is suspect).
  if (suspectUntil_ >
      std::max<std::int64_t>(recordingStartFrame_ - static_cast<std::int64_t>(HeadFrames), 0)) {
    dropOutTrouble_.store(suspectTrouble_);
    Finish(RecordingState::DropOut);
  } else if (requestFrame_ - tonesChangedFrame_ < SettleFrames) {
    // A level of a tone that has not settled is no reading; nor can a drop-out in it be told
    // from the tone still arriving.
    Unsettled();
  } else {
    TakeHead();
  }
}

void SignalPath::TakeHead() {
  constexpr auto head = static_cast<std::int64_t>(HeadFrames);
  // Settled, the tones have been what they are over the whole head: step the generator back.
  for (int channel = 0; channel < ChannelCount; ++channel) {
    const float peak = Peak(tones_.amplitude[channel], scale_);
    const std::int64_t step = PhaseStep(tones_.frequencyHz[channel]);
    for (std::int64_t frame = 0; frame < head; ++frame) {
      const std::int64_t back = (head - frame) * step % SampleRateHz;
      const auto phase =
          static_cast<std::size_t>((phase_[channel] - back + SampleRateHz) % SampleRateHz);
      float* played = &played_[(static_cast<std::size_t>(frame) * ChannelCount + channel) * 2];
      played[0] = peak * sine_[phase];
      played[1] = peak * sine_[(phase + QuarterCycle) % SampleRateHz];
    }
  }
  // The head's input frames that came back before this buffer; Capture takes the rest.
  const std::int64_t headStart = recordingStartFrame_ - head;
  for (std::int64_t frame = headStart; frame < requestFrame_; ++frame) {
    float* recorded = &recorded_[framesFilled_ * ChannelCount];
    if (frame < 0) {
      std::fill(recorded, recorded + ChannelCount, 0.0f);
    } else {
      const float* kept = &recentInput_[static_cast<std::size_t>(frame % head) * ChannelCount];
      std::copy(kept, kept + ChannelCount, recorded);
    }
    ++framesFilled_;
  }
}

void SignalPath::KeepRecentInput(const float* input, std::size_t frames) {
  // The buffer's last frames, in at most two runs of the ring.
  const std::size_t kept = std::min(frames, HeadFrames);
  const std::int64_t first = framesProcessed_.load() + static_cast<std::int64_t>(frames - kept);
  std::size_t slot = static_cast<std::size_t>(first % static_cast<std::int64_t>(HeadFrames));
  for (std::size_t n = frames - kept; n < frames;) {
    const std::size_t run = std::min(frames - n, HeadFrames - slot);
    float* to = &recentInput_[slot * ChannelCount];
    if (input == nullptr) {
      std::fill(to, to + run * ChannelCount, 0.0f);
    } else {
      std::copy(input + n * ChannelCount, input + (n + run) * ChannelCount, to);
    }
    n += run;
    slot = 0;
  }
}

void SignalPath::Unsettled() {
  framesSinceTonesChanged_.store(requestFrame_ - tonesChangedFrame_);
  Finish(RecordingState::Unsettled);
}

void SignalPath::Generate(float* output, std::size_t frames) {
  const std::size_t recordingFrames = played_.size() / (ChannelCount * 2);
  // The recording's frame of this buffer's first frame, as what was played comes back.
  const std::int64_t pairAtFirst = framesProcessed_.load() - requestFrame_;
  for (int channel = 0; channel < ChannelCount; ++channel) {
    const float peak = Peak(tones_.amplitude[channel], scale_);
    const std::int32_t step = PhaseStep(tones_.frequencyHz[channel]);
    std::int32_t phase = phase_[channel];
    for (std::size_t frame = 0; frame < frames; ++frame) {
      output[frame * ChannelCount + channel] = peak * sine_[static_cast<std::size_t>(phase)];
      const std::int64_t at =
          static_cast<std::int64_t>(HeadFrames) + pairAtFirst + static_cast<std::int64_t>(frame);
      if (recording_ && pairAtFirst + static_cast<std::int64_t>(frame) >= 0 &&
          at < static_cast<std::int64_t>(recordingFrames)) {
        float* played = &played_[(static_cast<std::size_t>(at) * ChannelCount + channel) * 2];
        played[0] = peak * sine_[static_cast<std::size_t>(phase)];
        played[1] = peak * sine_[static_cast<std::size_t>((phase + QuarterCycle) % SampleRateHz)];
      }
      phase += step;
      if (phase >= SampleRateHz) phase -= SampleRateHz;
    }
    phase_[channel] = phase;
  }
}

void SignalPath::Capture(const float* input, std::size_t frames) {
  const std::int64_t first = framesProcessed_.load();
  const std::size_t pairs = words_.size() / ChannelCount;
  const std::size_t recordingFrames = recorded_.size() / ChannelCount;
  const std::int64_t headStart = recordingStartFrame_ - static_cast<std::int64_t>(HeadFrames);
  for (std::size_t frame = 0; frame < frames && framesFilled_ < recordingFrames; ++frame) {
    if (first + static_cast<std::int64_t>(frame) < headStart) continue;
    const float* sample = input + frame * ChannelCount;
    if (framesFilled_ >= HeadFrames && framesFilled_ < HeadFrames + pairs) {
      // The device gives input 2 first in every pair.
      const std::size_t pair = framesFilled_ - HeadFrames;
      words_[pair * ChannelCount] = ToWord(sample[1] * scale_.wordsPerFullScale);
      words_[pair * ChannelCount + 1] = ToWord(sample[0] * scale_.wordsPerFullScale);
    }
    std::copy(sample, sample + ChannelCount, &recorded_[framesFilled_ * ChannelCount]);
    ++framesFilled_;
  }
}

void SignalPath::Finish(RecordingState state) {
  recording_ = false;
  RecordingState running = RecordingState::Running;
  // Succeeds only from Running, so a newer Requested survives. The release pairs with the acquire
  // in State and makes the words visible along with Done.
  state_.compare_exchange_strong(running, state, std::memory_order_release);
}

}  // namespace quorva_soundcard
