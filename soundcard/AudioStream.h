// The duplex stream on the configured audio devices: two inputs and two outputs at 24000 Hz,
// 32-bit float samples, whose callback runs a SignalPath. Opening it measures the loop latency
// the stream reports and, on JACK, makes the configured connections.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "soundcard/SignalPath.h"
#include "soundcard/SoundCardConfig.h"

namespace quorva_soundcard {

// How often a wait for the audio thread looks at what it has done: the callback signals nothing,
// so that it never blocks or calls into the system.
inline constexpr std::chrono::microseconds PollInterval(500);

// Why the stream could not be opened, naming the device and the cause.
struct StreamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AudioStream {
 public:
  // Opens and starts the stream; returns once its callback runs. Throws StreamError.
  AudioStream(const SoundCardConfig& config, SampleScale scale, std::size_t pairsPerRecording);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  SignalPath& Path() { return *path_; }
  // Frames from a generated output sample to the input sample that holds it.
  std::int64_t LoopLatencyFrames() const { return loopLatencyFrames_; }
  // The devices in words for messages: "'system' (JACK Audio Connection Kit)".
  const std::string& Description() const { return description_; }
  // Whether the stream has stopped by itself (the device or its server is gone).
  bool Stopped() const;

 private:
  void Close();

  std::string description_;
  std::int64_t loopLatencyFrames_ = 0;
  std::unique_ptr<SignalPath> path_;
  void* stream_ = nullptr;  // PaStream
};

}  // namespace quorva_soundcard
