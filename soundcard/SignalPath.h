// What the sound card's audio callback does, free of the audio library: the two tone generators
// with continuous phase, and a recording of the two inputs that holds what the generators played
// from the moment it was asked for, the stream's loop latency later. The window thread sets tones
// and asks for recordings; the audio thread runs Process. No call of the audio thread blocks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace quorva_soundcard {

inline constexpr int ChannelCount = 2;

// Both channels' settings as the calibration program's functions give them, channel 1 first.
struct Tones {
  std::array<std::int32_t, ChannelCount> amplitude{};
  std::array<std::int32_t, ChannelCount> frequencyHz{};
};

// The conversions between the device's numbers and the stream's samples (full scale 1.0).
struct SampleScale {
  double outputPerAmplitude = 0.0;  // output sample peak per unit of tone amplitude
  double wordsPerFullScale = 0.0;   // recorded words of an input sample of 1.0
};

// What went wrong in a stream buffer, as the audio library reports it.
enum StreamTrouble : unsigned {
  NoTrouble = 0,
  InputUnderflow = 1u << 0,
  InputOverflow = 1u << 1,
  OutputUnderflow = 1u << 2,
  OutputOverflow = 1u << 3,
};

enum class RecordingState {
  None,       // nothing asked for
  Requested,  // asked for; the audio thread has not taken it yet
  Running,    // taken, not yet complete
  Done,       // complete, without trouble
  DropOut,    // refused: the stream reported trouble while it was made
};

class SignalPath {
 public:
  // loopLatencyFrames: frames from a generated output sample to the input sample that holds it.
  SignalPath(SampleScale scale, std::int64_t loopLatencyFrames, std::size_t pairsPerRecording);

  // Window thread. The audio thread takes both from its next buffer on, together.
  void SetTones(const Tones& tones);
  void RequestRecording();
  RecordingState State() const;
  // The trouble that refused the last recording.
  unsigned DropOutTrouble() const;
  // The complete recording's words, interleaved input 2, input 1; only while State() is Done.
  std::span<const std::int32_t> Words() const;
  // Frames the audio thread has processed since the stream started.
  std::int64_t FramesProcessed() const;

  // Audio thread: `frames` frames of two interleaved channels each; input null reads as silence.
  void Process(const float* input, float* output, std::size_t frames, unsigned trouble);

 private:
  void TakeRequests();
  void Generate(float* output, std::size_t frames);
  void Capture(const float* input, std::size_t frames);
  // Ends the running recording; a request made meanwhile stays.
  void Finish(RecordingState state);

  const SampleScale scale_;
  const std::int64_t loopLatencyFrames_;
  std::vector<float> sine_;  // one cycle in whole 1/SampleRateHz steps

  // Shared, under the lock; the audio thread only tries it and otherwise keeps what it has.
  std::mutex shared_;
  Tones requestedTones_;
  bool recordingRequested_ = false;

  std::atomic<RecordingState> state_{RecordingState::None};
  std::atomic<unsigned> dropOutTrouble_{NoTrouble};
  std::atomic<std::int64_t> framesProcessed_{0};

  // The audio thread's own.
  Tones tones_;
  std::array<std::int32_t, ChannelCount> phase_{};
  bool recording_ = false;
  std::int64_t recordingStartFrame_ = 0;
  std::size_t pairsFilled_ = 0;
  std::vector<std::int32_t> words_;
};

}  // namespace quorva_soundcard
