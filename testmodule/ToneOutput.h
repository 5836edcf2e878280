// The tone on the two output channels: their frequency, level and on/off controls, and the two
// DSP commands those send, the frequency command (111, 112) and the tone command (101).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device/Channel.h"
#include "device/ToneCommands.h"

class TCheckBox;
class TEdit;
class TScrollBar;
class TZidodORE;

// The level bars run from 0 at the top (100 dB) to 100 at the bottom (0 dB).
inline constexpr int LevelBarMax = 100;

// The presets of the "fn" buttons, positions 1 to 11.
inline constexpr std::array<std::string_view, 11> PresetFrequencies = {
    "250", "500", "750", "1000", "1500", "2000", "3000", "4000", "6000", "8000", "10000"};

// Sends both channels' amplitudes (0 for a channel that is off) and shows on each channel's
// indicator whether its amplitude is above 0.
void SendToneCommand();

// Channel 1, or any other for channel 2: shows its on indicator and hides its off indicator when
// on is true, the reverse otherwise.
void ShowChannelIndicator(device::OutputChannel channel, bool on);

// Brings a preset index that has left positions 1 to 11 back to 1 and gives that preset.
std::string_view PresetFrequency(std::int16_t& presetIndex);

// One channel's controls, state and frequency command, so that both channels share one set of
// handlers.
struct ToneChannel {
  device::OutputChannel output;
  TEdit& frequencyField;
  TEdit& levelField;
  TScrollBar& levelBar;
  TCheckBox& onBox;
  double& frequency;
  std::int16_t& intensity;
  bool& on;
  std::int16_t& presetIndex;
};
// Channel 1's, or channel 2's for any other.
ToneChannel ToneChannelOf(TZidodORE& form, device::OutputChannel channel);

void FrequencyFieldChanged(const ToneChannel& channel);
void LevelFieldChanged(const ToneChannel& channel);
void LevelBarChanged(const ToneChannel& channel);
void PresetButtonClicked(const ToneChannel& channel);
void OutputButtonPressed(const ToneChannel& channel);
void OutputButtonReleased(const ToneChannel& channel);
void OnBoxClicked(const ToneChannel& channel);
