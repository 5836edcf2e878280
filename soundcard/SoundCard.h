// The sound card as the Quorva: the loaded program, the staged payload, the band-pass gains and,
// while the calibration program runs, the audio stream. Problems go to standard error, since
// the programs read no result but a recording's byte count.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "device/DspFunctions.h"
#include "quorvadll/Program.h"
#include "soundcard/AudioStream.h"
#include "soundcard/SignalPath.h"

namespace quorva_soundcard {

using quorva_dll::Program;

inline constexpr std::size_t PairsPerRecording = quorva_dll::DefaultPairsPerRecording;
inline constexpr const char* VersionText = "QUORVADLL 1.0 (sound card)";

struct SoundCard {
  Program program = Program::None;
  std::vector<std::uint8_t> staged;
  Tones tones;
  std::array<std::int32_t, device::BandGainSlots> bandGains{};
  std::unique_ptr<AudioStream> stream;
  // The stream stopped delivering audio: the device or its server is gone until the next load.
  bool streamLost = false;
  bool recordingAsked = false;
  std::vector<std::int32_t> recording;
};

SoundCard& TheSoundCard();

// Writes "QUORVADLL (sound card): <text>" and a line end to standard error.
void Report(std::string_view text);

// Loads the program at `path`; the calibration program opens the audio stream, and a stream
// that cannot open leaves no program loaded.
void LoadProgram(SoundCard& card, std::string_view path);
void UnloadProgram(SoundCard& card);
void RunFunction(SoundCard& card, std::int32_t code, std::int32_t count);
// The bytes function `code` has ready; for 201 it waits, bounded, for the asked recording.
std::int32_t ReadyBytes(SoundCard& card, std::int32_t code);

}  // namespace quorva_soundcard
