// The calibration program's tone commands as the test module sends them: the tone command
// (101) with both channels' amplitudes, and a channel's frequency command (111, 112).
#pragma once

#include <cstdint>
#include <optional>

#include "conversions/Conversions.h"
#include "device/QuorvaDll.h"

namespace device {

// The level of full amplitude; higher levels are sent as this one.
inline constexpr std::int16_t FullLevel = 90;
inline constexpr double FullLevelAmplitude = 10000.0;
// Frequencies below this are not sent.
inline constexpr double LowestFrequency = 250.0;

// The amplitude a channel is sent with: its level's when it is on, else 0.
std::int32_t ChannelAmplitude(bool on, std::int16_t level);

// Stages both channels' amplitudes in `staging` and sends the tone command.
void SendToneAmplitudes(ArrayType& staging, std::int32_t amplitude1, std::int32_t amplitude2);

// The whole hertz a frequency field's reading sends, or none: a text that does not read
// completely, a frequency below LowestFrequency and one too large for the command's 32-bit field
// send nothing.
std::optional<std::int32_t> FrequencyToSend(const conversions::DecimalReading& reading);

// Stages `hertz` in `staging` and sends it with the frequency command `function` (111 for
// channel 1, 112 for channel 2).
void SendFrequencyCommand(ArrayType& staging, std::int32_t function, std::int32_t hertz);

}  // namespace device

// Linear amplitude of a level in dB: 10000 at 90 dB, a tenth for each 20 dB less. The design's
// procedure, under its name.
std::int32_t LevelToAmplitude(std::int16_t level);
