// What the sound card's audio callback does, free of the audio library: the two tone generators
// with continuous phase, and a recording of the two inputs that holds what the generators played
// from the moment it was asked for, the stream's loop latency later, with what was played for it
// (for soundcard/DropoutCheck.h), refused when the stream reported trouble near it or when the
// tones had not settled by its first frame. The window
// thread sets tones and asks for recordings; the audio thread runs Process. No call of the audio
// thread blocks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

namespace quorva_soundcard {

inline constexpr int ChannelCount = 2;

// Frames a stream buffer may have for the check of a stale input (JACK's periods go to 8192).
inline constexpr std::size_t MostBufferFrames = 8192;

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
  // The input repeated its last buffer while the output did not: a stalled source's stale data.
  StaleInput = 1u << 4,
};

enum class RecordingState {
  None,       // nothing asked for
  Requested,  // asked for; the audio thread has not taken it yet
  Running,    // taken, not yet complete
  Done,       // complete, without trouble
  DropOut,    // refused: the stream reported trouble while it was made, or had just before
  Unsettled,  // refused: the tones changed less than SettleFrames before its first frame, or in it
};

// Frames after a recording's last pair that are kept, with what was played for them, to check its
// last frames: a gap, a repeat or a mute there shows only in what follows it (a block of
// soundcard/DropoutCheck.h).
inline constexpr std::size_t TailFrames = 128;
// Frames before a recording's first pair that are kept and checked alike, never returned: a break
// in its first pairs shows only against what came before it.
inline constexpr std::size_t HeadFrames = 128;

// What was played for a recording and what came back, frame by frame from its head to the tail
// after its last pair: for each frame and output channel the generator's sine and its quadrature
// (a quarter cycle on), for each frame and input the input's sample.
struct RecordingSignal {
  std::span<const float> played;    // frames × ChannelCount × 2
  std::span<const float> recorded;  // frames × ChannelCount
};

// How long after a change of the tones the inputs may still settle on an acoustic path (a
// loudspeaker's onset, reverberation, a distance the latency leaves out): 1024 frames, 43 ms, ten
// cycles of the sweep's lowest tone and 14 m of sound in air. A recording must begin later.
inline constexpr std::int64_t SettleFrames = 1024;
// The head was played with the tones of the recording.
static_assert(SettleFrames >= static_cast<std::int64_t>(HeadFrames));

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
  // For a recording refused as Unsettled: the frames from the last change of the tones to its
  // first frame, as they were played; negative when they changed after it.
  std::int64_t FramesSinceTonesChanged() const;
  // The complete recording's words, interleaved input 2, input 1; only while State() is Done.
  std::span<const std::int32_t> Words() const;
  // The complete recording's signal; only while State() is Done.
  RecordingSignal Signal() const;
  // Frames the audio thread has processed since the stream started.
  std::int64_t FramesProcessed() const;

  // Audio thread: `frames` frames of two interleaved channels each; input null reads as silence.
  void Process(const float* input, float* output, std::size_t frames, unsigned trouble);

 private:
  void TakeRequests();
  void Generate(float* output, std::size_t frames);
  void Capture(const float* input, std::size_t frames);
  // Fills the recording's head from what was played and came back before its request was taken.
  void TakeHead();
  // Keeps the last HeadFrames input frames for the head of a recording taken next.
  void KeepRecentInput(const float* input, std::size_t frames);
  // The trouble of the stream's buffer: what the host flagged and whether its input is stale.
  unsigned BufferTrouble(const float* input, const float* output, std::size_t frames,
                         unsigned flagged);
  // Refuses the running recording if input frames it holds are suspect after `trouble` in the
  // buffer of `frames` frames from `first`.
  void Suspect(std::int64_t first, std::size_t frames, unsigned trouble);
  // Refuses the running recording as made before the tones had settled.
  void Unsettled();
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
  std::int64_t requestFrame_ = 0;         // the first frame generated for the recording
  std::int64_t recordingStartFrame_ = 0;  // the input frame of its first pair
  std::size_t framesFilled_ = 0;          // the head, the pairs and the tail after them
  // The end of the buffer that held the recording's last pair: the host flags a buffer's trouble
  // in it or in the next one, so the recording is complete only after the next one (and its
  // tail).
  std::int64_t lastPairBufferEnd_ = -1;
  // The first frame generated with the tones as they are now; the tones the program loads with
  // (silence) have been settled for ever.
  std::int64_t tonesChangedFrame_ = std::numeric_limits<std::int64_t>::min() / 2;
  std::atomic<std::int64_t> framesSinceTonesChanged_{0};  // of the last recording refused so
  std::vector<std::int32_t> words_;
  std::vector<float> played_;
  std::vector<float> recorded_;
  // The input's last HeadFrames frames, at their frame modulo HeadFrames; silence before the
  // stream started.
  std::vector<float> recentInput_;
  // Input frames before this one may hold what a stall left (from the last trouble on).
  std::int64_t suspectUntil_ = 0;
  unsigned suspectTrouble_ = NoTrouble;
  // The last buffer's input and output, to tell a stale input.
  std::vector<float> lastInput_;
  std::vector<float> lastOutput_;
  std::size_t lastFrames_ = 0;
  // Every buffer generated from this frame on differed from the one before it.
  std::int64_t outputChangingSince_ = 0;
};

}  // namespace quorva_soundcard
