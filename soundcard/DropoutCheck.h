// Whether a recording of the library's own tones is continuous. Through a linear loop (cable,
// converters, loudspeaker and microphone) each input is, block by block, the same blend of the
// tones played: the same gain and phase for each, and a constant. A gap, a repeated or a muted
// block breaks that; so the recording, made once the tones have settled (soundcard/SignalPath.h),
// is fitted to the tones played over the whole of it, and each block's departure from that fit,
// the head before the first pair and the tail after the last included, is weighed against the
// tone in the block. An input
// that holds too little of the tones to tell (the other microphone, a calibrator's tone) is not
// checked. soundcard/README.md gives the thresholds and why.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "soundcard/SignalPath.h"

namespace quorva_soundcard {

// Frames of a block the fit is checked on.
inline constexpr std::size_t CheckBlockFrames = 128;
// A break in the first or the last pair still leaves a whole block before or after it.
static_assert(HeadFrames >= CheckBlockFrames && TailFrames >= CheckBlockFrames);
// A block's departure from the whole recording's fit, over its tone's energy, that breaks it:
// -20 dB.
inline constexpr double BreakRatio = 1e-2;
// The median block's noise over its tone's energy that an input must stay under to be checked:
// -30 dB, a tenth of BreakRatio, so that noise never breaks a block.
inline constexpr double CheckableRatio = 1e-3;

struct SignalBreak {
  int input = 0;  // 1 or 2
  // The broken block's first frame, counted from the recording's first pair: negative in its head.
  std::ptrdiff_t firstFrame = 0;
  std::size_t frames = 0;
  double departureDb = 0.0;  // its departure over its tone, in dB
};

// The first broken block of the recording, if there is one.
std::optional<SignalBreak> FindSignalBreak(const RecordingSignal& signal);

// "the input breaks off from the tones played (input 1, pairs 1280 to 1407 depart -3.2 dB from the
// tone)"; a block of the head is "the 128 frames before the first pair".
std::string BreakText(const SignalBreak& signalBreak);

// The host's flags in words: "input overflow, output underflow".
std::string TroubleText(unsigned trouble);

}  // namespace quorva_soundcard
