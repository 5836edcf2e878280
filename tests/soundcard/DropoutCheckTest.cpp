// The check of a recording against the tones played, on recordings made here: a loop of some
// gain, phase and offset, clean or with noise, and the breaks a stalled or muted source leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "soundcard/DropoutCheck.h"

namespace {

using quorva_soundcard::ChannelCount;
using quorva_soundcard::FindSignalBreak;
using quorva_soundcard::RecordingSignal;

constexpr double Rate = 24000.0;
constexpr std::size_t Pairs = 4095;
// The frames a recording's signal holds: the head before its pairs, they and the tail after them.
constexpr auto Head = static_cast<std::ptrdiff_t>(quorva_soundcard::HeadFrames);
constexpr std::size_t Frames = quorva_soundcard::HeadFrames + Pairs + quorva_soundcard::TailFrames;

// MuteHead: the first 5 pairs are muted. SilentHead: the tone arrives 300 pairs late, as over a
// distance the loop latency leaves out; SlowOnset: it still rises to its level over the first 1000
// pairs, as a path that settles more slowly than the library waits for.
enum class Damage { None, MuteBlock, Gap, RepeatBlock, SilentHead, SlowOnset, MuteHead };

struct Case {
  const char* what;
  double frequency1, frequency2;  // 0: that channel plays nothing
  double noiseRms;                // of the input, against a tone of peak 0.1
  Damage damage;
  bool broken;
  std::ptrdiff_t at = 2000;  // the damage's first pair
  double gapFrames = 37;     // frames a gap skips
};

// Channel 1's tone at peak 0.1 comes back on input 1 at half its level, 30 degrees late, on an
// offset of 0.01; input 2 hears channel 2's tone alike.
struct Recording {
  std::vector<float> played, recorded;
  explicit Recording(const Case& c) : played(Frames * ChannelCount * 2), recorded(Frames * 2) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, c.noiseRms);
    const double frequency[ChannelCount] = {c.frequency1, c.frequency2};
    const auto phase = [&](int channel, double n) {
      return 2.0 * std::numbers::pi * frequency[channel] * n / Rate;
    };
    for (std::size_t n = 0; n < Frames; ++n) {
      double source = static_cast<double>(n);
      // The damage is placed by pair; the head comes before the first.
      const std::ptrdiff_t pair = static_cast<std::ptrdiff_t>(n) - Head;
      const bool damaged = pair >= c.at && pair < c.at + 256;
      if (c.damage == Damage::Gap && pair >= c.at) source += c.gapFrames;
      if (c.damage == Damage::RepeatBlock && damaged) source -= 256 - 37;
      for (int channel = 0; channel < ChannelCount; ++channel) {
        const double peak = frequency[channel] == 0 ? 0.0 : 0.1;
        played[(n * ChannelCount + channel) * 2] =
            static_cast<float>(peak * std::sin(phase(channel, static_cast<double>(n))));
        played[(n * ChannelCount + channel) * 2 + 1] =
            static_cast<float>(peak * std::cos(phase(channel, static_cast<double>(n))));
        double input = 0.05 * (peak > 0 ? std::sin(phase(channel, source) - 0.52) : 0.0) + 0.01 +
                       noise(random);
        if (c.damage == Damage::MuteBlock && damaged) input = 0.0;
        if (c.damage == Damage::MuteHead && pair >= 0 && pair < 5) input = 0.0;
        if (c.damage == Damage::SilentHead && pair < 300) input = 0.0;
        if (c.damage == Damage::SlowOnset) input *= 1.0 - std::exp(-static_cast<double>(n) / 240);
        recorded[n * ChannelCount + channel] = static_cast<float>(input);
      }
    }
  }
  RecordingSignal Signal() const { return {played, recorded}; }
};

TEST(DropoutCheck, ABreakInTheTonesPlayedIsFoundAndAContinuousRecordingPasses) {
  // Input noise of 1e-4 against a 0.05 tone is -51 dB; 5e-3 is -17 dB, too much to tell a break.
  for (const Case& c : {
           Case{"clean", 1000, 0, 0, Damage::None, false},
           Case{"noisy", 1000, 0, 1e-4, Damage::None, false},
           Case{"both channels, one frequency", 1000, 1000, 1e-4, Damage::None, false},
           Case{"two frequencies", 250, 6000, 1e-4, Damage::None, false},
           Case{"low tone", 100, 0, 1e-4, Damage::None, false},
           Case{"nothing played", 0, 0, 1e-4, Damage::MuteBlock, false},
           Case{"too noisy to tell", 1000, 0, 5e-3, Damage::MuteBlock, false},
           Case{"muted block", 1000, 0, 1e-4, Damage::MuteBlock, true},
           Case{"muted block, other input silent", 1000, 0, 0, Damage::MuteBlock, true},
           Case{"gap", 1000, 0, 1e-4, Damage::Gap, true},
           Case{"gap at a low tone", 250, 0, 1e-4, Damage::Gap, true},
           Case{"repeated block", 1000, 0, 1e-4, Damage::RepeatBlock, true},
           Case{"muted block at two frequencies", 250, 6000, 1e-4, Damage::MuteBlock, true},
           Case{"tone late at its switch", 1000, 0, 1e-4, Damage::SilentHead, true},
           Case{"tone still rising", 250, 0, 1e-4, Damage::SlowOnset, true},
           Case{"muted block near the start", 1000, 0, 1e-4, Damage::MuteBlock, true, 500},
           Case{"muted first block", 1000, 0, 1e-4, Damage::MuteBlock, true, 0},
           // 100 frames at 250 Hz are 0.26 rad; only the tail shows a gap in the last pairs.
           Case{"gap in the last pairs", 250, 0, 1e-4, Damage::Gap, true, Pairs - 5, 100},
           Case{"gap in the last pair", 1000, 0, 1e-4, Damage::Gap, true, Pairs - 1},
           Case{"gap near the start", 250, 0, 1e-4, Damage::Gap, true, 300, 100},
           Case{"gap in the first pairs", 250, 0, 1e-4, Damage::Gap, true, 5, 100},
           Case{"gap at the first pair", 1000, 0, 1e-4, Damage::Gap, true, 0, 100},
           Case{"muted first pairs", 1000, 0, 1e-4, Damage::MuteHead, true, 0},
       }) {
    const Recording recording(c);
    const auto found = FindSignalBreak(recording.Signal());
    EXPECT_EQ(found.has_value(), c.broken) << c.what;
    // A gap shifts all after it, so that the whole fit departs everywhere, and a late tone departs
    // at the head; a muted or repeated block is found where it is.
    if (found && (c.damage == Damage::MuteBlock || c.damage == Damage::RepeatBlock ||
                  c.damage == Damage::MuteHead)) {
      const auto block = static_cast<std::ptrdiff_t>(quorva_soundcard::CheckBlockFrames);
      EXPECT_LE(found->firstFrame, c.at + block) << c.what;
      EXPECT_GE(found->firstFrame + block, c.at) << c.what;
    }
  }
}

}  // namespace
