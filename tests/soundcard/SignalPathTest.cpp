// The sound card's signal path on a loop of known latency, driven buffer by buffer as an audio
// callback drives it: what a recording holds, the phase of the generators, the input order and
// drop-outs. Expected words come from the sine of the generator's frame count, worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <vector>

#include "soundcard/DropoutCheck.h"
#include "soundcard/SignalPath.h"

namespace {

using quorva_soundcard::RecordingState;
using quorva_soundcard::SampleScale;
using quorva_soundcard::SignalPath;
using quorva_soundcard::Tones;

constexpr double Rate = 24000.0;
constexpr std::size_t Buffer = 64;
constexpr std::size_t Pairs = 500;
// Amplitude 10000 plays at half of full scale; full scale records a million words.
constexpr SampleScale Scale{0.5 / 10000.0, 1.0e6};
// Buffers that take the tones past their settling, so that a recording after them is made.
constexpr int SettleBuffers = quorva_soundcard::SettleFrames / Buffer;
// A float sample is exact to 2^-24 of full scale; the words to that and their rounding.
constexpr double WordTolerance = 1.0e6 / (1 << 23) + 1.0;

// Two output channels fed back to the two inputs, `latency` frames later (at least a buffer, as
// in any duplex stream: an input cannot hold what its own buffer is yet to generate).
class Loop {
 public:
  Loop(std::int64_t latency, std::int64_t reportedLatency)
      : path_(Scale, reportedLatency, Pairs),
        delayed_(static_cast<std::size_t>(latency) * 2, 0.0f) {}

  // One buffer; returns the frame count before it. A stale one repeats the last input, as a
  // stalled source leaves it, and loses what the loop brought.
  std::int64_t Run(unsigned trouble = quorva_soundcard::NoTrouble, bool stale = false) {
    const std::int64_t first = frames_;
    std::vector<float> output(Buffer * 2);
    for (float& sample : input_) {
      if (!stale) sample = delayed_.front();
      delayed_.pop_front();
    }
    path_.Process(input_.data(), output.data(), Buffer, trouble);
    delayed_.insert(delayed_.end(), output.begin(), output.end());
    frames_ += static_cast<std::int64_t>(Buffer);
    return first;
  }
  void Settle() {
    for (int buffer = 0; buffer < SettleBuffers; ++buffer) Run();
  }
  // Runs buffers until the recording asked for ends; the frame its request was taken at.
  std::int64_t Record() {
    path_.RequestRecording();
    const std::int64_t taken = Run();
    while (path_.State() == RecordingState::Running) Run();
    return taken;
  }
  SignalPath& Path() { return path_; }

 private:
  SignalPath path_;
  std::deque<float> delayed_;
  std::vector<float> input_ = std::vector<float>(Buffer * 2);
  std::int64_t frames_ = 0;
};

// The word of a sine of `amplitude` (device units) whose phase is `phaseSteps` 1/24000 cycles.
double ExpectedWord(std::int32_t amplitude, std::int64_t phaseSteps) {
  return amplitude * Scale.outputPerAmplitude * Scale.wordsPerFullScale *
         std::sin(2.0 * std::numbers::pi * static_cast<double>(phaseSteps % 24000) / Rate);
}

Tones Tone(std::int32_t amplitude1, std::int32_t frequency1, std::int32_t amplitude2 = 0,
           std::int32_t frequency2 = 0) {
  Tones tones;
  tones.amplitude = {amplitude1, amplitude2};
  tones.frequencyHz = {frequency1, frequency2};
  return tones;
}

TEST(SignalPath, ARecordingHoldsTheGeneratorFromTheBufferItWasTakenIn) {
  // Latencies that are and are not whole buffers.
  for (const std::int64_t latency : {64, 100, 256, 1000}) {
    SCOPED_TRACE(latency);
    Loop loop(latency, latency);
    loop.Path().SetTones(Tone(10000, 750, 5000, 1000));
    const std::int64_t toneFrame = loop.Run();
    loop.Settle();
    const std::int64_t taken = loop.Record();
    ASSERT_EQ(loop.Path().State(), RecordingState::Done);
    const auto words = loop.Path().Words();
    ASSERT_EQ(words.size(), Pairs * 2);
    for (std::size_t pair = 0; pair < Pairs; ++pair) {
      const std::int64_t frame = taken + static_cast<std::int64_t>(pair) - toneFrame;
      // Input 2 first in every pair.
      ASSERT_NEAR(words[pair * 2], ExpectedWord(5000, 1000 * frame), WordTolerance) << pair;
      ASSERT_NEAR(words[pair * 2 + 1], ExpectedWord(10000, 750 * frame), WordTolerance) << pair;
    }
  }
}

TEST(SignalPath, ItsSignalHoldsTheHeadPlayedBeforeTheRequestAndWhatCameBackOfIt) {
  using quorva_soundcard::HeadFrames;
  // Latencies under the head, whose input came back before the request, and over it.
  for (const std::int64_t latency : {64, 100, 1000}) {
    SCOPED_TRACE(latency);
    Loop loop(latency, latency);
    loop.Path().SetTones(Tone(10000, 750, 5000, 1000));
    const std::int64_t toneFrame = loop.Run();
    loop.Settle();
    const std::int64_t taken = loop.Record();
    ASSERT_EQ(loop.Path().State(), RecordingState::Done);
    const auto signal = loop.Path().Signal();
    const std::size_t frames = HeadFrames + Pairs + quorva_soundcard::TailFrames;
    ASSERT_EQ(signal.recorded.size(), frames * 2);
    for (std::size_t n = 0; n < frames; ++n) {
      const std::int64_t frame =
          taken - static_cast<std::int64_t>(HeadFrames) + static_cast<std::int64_t>(n) - toneFrame;
      // Channel 1's sine as generated (peak 0.5), and input 1 is channel 1 as it came back.
      ASSERT_NEAR(signal.played[n * 4], ExpectedWord(10000, 750 * frame) / Scale.wordsPerFullScale,
                  1e-6)
          << n;
      ASSERT_EQ(signal.recorded[n * 2], signal.played[n * 4]) << n;
      ASSERT_EQ(signal.recorded[n * 2 + 1], signal.played[n * 4 + 2]) << n;
    }
    EXPECT_FALSE(quorva_soundcard::FindSignalBreak(signal).has_value());
  }
  // Buffers of 48 frames, one buffer's latency: the head's input kept across buffers that do not
  // divide it.
  constexpr std::size_t Odd = 48;
  SignalPath path(Scale, Odd, Pairs);
  path.SetTones(Tone(10000, 750, 5000, 1000));
  std::vector<float> input(Odd * 2), output(Odd * 2);
  const auto run = [&] {
    path.Process(input.data(), output.data(), Odd, quorva_soundcard::NoTrouble);
    input = output;
  };
  for (std::size_t frames = 0; frames <= quorva_soundcard::SettleFrames + Odd; frames += Odd) run();
  path.RequestRecording();
  while (path.State() == RecordingState::Requested || path.State() == RecordingState::Running)
    run();
  ASSERT_EQ(path.State(), RecordingState::Done);
  const auto signal = path.Signal();
  for (std::size_t n = 0; n < signal.recorded.size() / 2; ++n) {
    ASSERT_EQ(signal.recorded[n * 2], signal.played[n * 4]) << n;
    ASSERT_EQ(signal.recorded[n * 2 + 1], signal.played[n * 4 + 2]) << n;
  }
}

TEST(SignalPath, TheLoopLatencyKeepsTheOldToneOutOfTheRecording) {
  struct Case {
    std::int64_t latency, reported;
    bool headHoldsTheOldTone;
  };
  // The tone is switched off SettleFrames before the request: a latency under-reported by more
  // than that leaves the old tone at the head; the right one never.
  for (const Case& c : {Case{300, 300, false}, Case{1600, 200, true}}) {
    Loop loop(c.latency, c.reported);
    loop.Path().SetTones(Tone(10000, 1000));
    for (int buffer = 0; buffer < 30; ++buffer) loop.Run();
    loop.Path().SetTones(Tone(0, 1000));
    loop.Settle();
    loop.Record();
    ASSERT_EQ(loop.Path().State(), RecordingState::Done);
    const auto words = loop.Path().Words();
    bool silentHead = true;
    for (std::size_t pair = 0; pair < 50; ++pair)
      silentHead = silentHead && words[pair * 2 + 1] == 0;
    EXPECT_EQ(!silentHead, c.headHoldsTheOldTone) << c.reported;
  }
}

TEST(SignalPath, PhaseContinuesAcrossRecordingsAndChangesOfFrequency) {
  Loop loop(256, 256);
  loop.Path().SetTones(Tone(10000, 750));
  const std::int64_t start = loop.Run();
  loop.Settle();
  loop.Record();
  for (int buffer = 0; buffer < 3; ++buffer) loop.Run();
  loop.Path().SetTones(Tone(10000, 1100));
  const std::int64_t change = loop.Run();
  loop.Settle();
  const std::int64_t taken = loop.Record();
  const auto words = loop.Path().Words();
  for (std::size_t pair = 0; pair < Pairs; ++pair) {
    const std::int64_t phase =
        750 * (change - start) + 1100 * (taken + static_cast<std::int64_t>(pair) - change);
    ASSERT_NEAR(words[pair * 2 + 1], ExpectedWord(10000, phase), WordTolerance) << pair;
  }
}

TEST(SignalPath, FrequenciesRepeatEverySampleRateAndANegativeOneInverts) {
  struct Case {
    std::int32_t frequency, same;
    double sign;
  };
  for (const Case& c : {Case{-750, 750, -1.0}, Case{24750, 750, 1.0}, Case{-24000, 0, 1.0}}) {
    Loop tone(64, 64);
    Loop reference(64, 64);
    tone.Path().SetTones(Tone(10000, c.frequency));
    reference.Path().SetTones(Tone(10000, c.same));
    tone.Settle();
    reference.Settle();
    tone.Record();
    reference.Record();
    const auto a = tone.Path().Words();
    const auto b = reference.Path().Words();
    for (std::size_t word = 0; word < a.size(); ++word) {
      ASSERT_NEAR(a[word], c.sign * b[word], 1.0) << c.frequency << " word " << word;
    }
  }
}

TEST(SignalPath, FullScaleSaturatesTheWordsAndTheOutput) {
  // 40000 asks for twice full scale: the output stops at full scale.
  Loop loop(64, 64);
  loop.Path().SetTones(Tone(40000, 6000));
  loop.Settle();
  loop.Record();
  const auto words = loop.Path().Words();
  // 6000 Hz: every fourth sample is the peak.
  EXPECT_NEAR(std::abs(words[1 * 2 + 1]), Scale.wordsPerFullScale, WordTolerance);
  SignalPath huge(SampleScale{1.0, 1.0e12}, 0, 1);
  std::vector<float> input = {1.0f, -1.0f};
  std::vector<float> output(2);
  huge.RequestRecording();
  // Complete after the buffer that follows its last pair's, whose flags could still be of it,
  // and the tail after the pair.
  for (std::size_t buffer = 0; buffer < 1 + quorva_soundcard::TailFrames; ++buffer) {
    EXPECT_NE(huge.State(), RecordingState::Done) << buffer;
    huge.Process(input.data(), output.data(), 1, quorva_soundcard::NoTrouble);
  }
  ASSERT_EQ(huge.State(), RecordingState::Done);
  EXPECT_EQ(huge.Words()[0], INT32_MIN);
  EXPECT_EQ(huge.Words()[1], INT32_MAX);
}

TEST(SignalPath, TroubleWhileRecordingOrFlaggedLateRefusesTheRecordingAndNamesItsCause) {
  using namespace quorva_soundcard;
  struct Case {
    int troubledBuffer;  // counted from the one the request is taken in; negative before it
    unsigned trouble;
    RecordingState state;
  };
  // Latency 256 and 500 pairs: the recording's frames come in buffers 4 to 11; the host may flag
  // buffer 11's trouble in buffer 12, and the tail's 128 frames come back by buffer 13, so it
  // completes after that one. Its head's 128 frames come back in buffers 2 and 3, and hold what
  // a stall in buffer -2 left in the loop; one in buffer -3 has passed by then.
  const int lastBuffer =
      static_cast<int>((256 + Pairs + quorva_soundcard::TailFrames - 1) / Buffer);
  for (const Case& c : {Case{0, InputOverflow, RecordingState::DropOut},
                        Case{3, OutputUnderflow, RecordingState::DropOut},
                        Case{11, InputUnderflow | OutputOverflow, RecordingState::DropOut},
                        Case{lastBuffer, InputOverflow, RecordingState::DropOut},
                        Case{-2, InputOverflow, RecordingState::DropOut},
                        Case{-3, InputOverflow, RecordingState::Done},
                        Case{lastBuffer + 1, InputOverflow, RecordingState::Done}}) {
    Loop loop(256, 256);
    loop.Path().SetTones(Tone(10000, 1000));
    loop.Settle();
    for (int buffer = -3; buffer < 0; ++buffer) {
      loop.Run(buffer == c.troubledBuffer ? c.trouble : NoTrouble);
    }
    loop.Path().RequestRecording();
    for (int buffer = 0; buffer <= lastBuffer + 1; ++buffer) {
      loop.Run(buffer == c.troubledBuffer ? c.trouble : NoTrouble);
    }
    EXPECT_EQ(loop.Path().State(), c.state) << c.troubledBuffer;
    if (c.state == RecordingState::DropOut) {
      EXPECT_EQ(loop.Path().DropOutTrouble(), c.trouble);
      EXPECT_TRUE(loop.Path().Words().empty());
    }
  }
}

TEST(SignalPath, AStallLastsWhileTheInputIsStaleThoughFlaggedOnlyOnce) {
  using namespace quorva_soundcard;
  // The source stalls for `stale` buffers, flagged in the first only: its input repeats. A
  // recording asked for while it is stale, or so soon after that its head still holds what the
  // stall left, is refused, though the flag lies far behind; one asked for after that is not. A 750
  // Hz tone repeats every 64-frame buffer by itself, so a repeated input is no sign of a stall
  // there.
  struct Case {
    std::int32_t frequency;
    int stale, requestAfter;
    RecordingState state;
  };
  for (const Case& c :
       {Case{1000, 10, 6, RecordingState::DropOut}, Case{1000, 10, 10, RecordingState::DropOut},
        Case{1000, 10, 12, RecordingState::Done}, Case{750, 10, 6, RecordingState::Done}}) {
    Loop loop(256, 256);
    loop.Path().SetTones(Tone(10000, c.frequency));
    loop.Settle();
    const auto ended = [&] {
      const RecordingState state = loop.Path().State();
      return state == RecordingState::Done || state == RecordingState::DropOut;
    };
    for (int buffer = 0; buffer <= c.requestAfter || !ended(); ++buffer) {
      if (buffer == c.requestAfter) loop.Path().RequestRecording();
      loop.Run(buffer == 0 ? InputOverflow : NoTrouble, buffer < c.stale);
    }
    EXPECT_EQ(loop.Path().State(), c.state) << c.frequency << " Hz, after " << c.requestAfter;
    if (c.state == RecordingState::DropOut) {
      EXPECT_EQ(loop.Path().DropOutTrouble(), InputOverflow | StaleInput);
    }
  }
}

TEST(SignalPath, AMissingInputBufferIsADropOut) {
  SignalPath path(Scale, 0, Pairs);
  std::vector<float> output(Buffer * 2);
  path.RequestRecording();
  path.Process(nullptr, output.data(), Buffer, quorva_soundcard::NoTrouble);
  EXPECT_EQ(path.State(), RecordingState::DropOut);
  EXPECT_EQ(path.DropOutTrouble(), quorva_soundcard::InputUnderflow);
}

TEST(SignalPath, ARecordingBeforeTheTonesHaveSettledIsRefusedWithTheTimeSinceTheirChange) {
  using namespace quorva_soundcard;
  // A change of the tones `buffersBefore` 64-frame buffers before the request, or `buffersInto`
  // the recording; the frames from it to the recording's first, or none when it is made.
  struct Case {
    int buffersBefore, buffersInto;
    RecordingState state;
    std::int64_t framesSinceChange;
  };
  for (const Case& c : {Case{0, -1, RecordingState::Unsettled, 0},
                        Case{SettleBuffers - 1, -1, RecordingState::Unsettled,
                             SettleFrames - static_cast<std::int64_t>(Buffer)},
                        Case{SettleBuffers, -1, RecordingState::Done, 0},
                        Case{SettleBuffers, 3, RecordingState::Unsettled, -3 * 64}}) {
    Loop loop(64, 64);
    loop.Path().SetTones(Tone(10000, 1000));
    for (int buffer = 0; buffer < c.buffersBefore; ++buffer) loop.Run();
    loop.Path().RequestRecording();
    for (int buffer = 0; loop.Path().State() == RecordingState::Requested ||
                         loop.Path().State() == RecordingState::Running;
         ++buffer) {
      if (buffer == c.buffersInto) loop.Path().SetTones(Tone(10000, 1100));
      loop.Run();
    }
    EXPECT_EQ(loop.Path().State(), c.state) << c.buffersBefore << ", " << c.buffersInto;
    if (c.state == RecordingState::Unsettled) {
      EXPECT_EQ(loop.Path().FramesSinceTonesChanged(), c.framesSinceChange);
      EXPECT_TRUE(loop.Path().Words().empty());
    }
  }
  // The silence the program loads with needs no settling, even at the stream's start.
  Loop loop(64, 64);
  loop.Record();
  EXPECT_EQ(loop.Path().State(), RecordingState::Done);
}

}  // namespace
