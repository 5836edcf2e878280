/*
 * Converts levels and frequency readings to integers and sends them as commands, staging each
 * payload at the start of the caller's array just before sending it.
 */
#include "device/ToneCommands.h"

#include <algorithm>
#include <cmath>

#include "device/DspFunctions.h"
#include "device/Payload.h"

using conversions::RoundToInt;

std::int32_t LevelToAmplitude(std::int16_t level) {
  // Held as int; the division by 20.0 below keeps fractions. Level 84 gives 10^-0.3 * 10000,
  // rounded to 5012, and levels of 3 or less round to 0.
  const int limited = std::min(level, device::FullLevel);
  return RoundToInt(std::pow(10.0, (limited - device::FullLevel) / 20.0) *
                    device::FullLevelAmplitude);
}

namespace device {

namespace {

// Where each channel's amplitude lies in the tone command.
constexpr int Channel1AmplitudeOffset = 0;
constexpr int Channel2AmplitudeOffset = 4;
// Where the frequency lies in the frequency command.
constexpr int FrequencyOffset = 0;

}  // namespace

std::int32_t ChannelAmplitude(bool on, std::int16_t level) {
  return on ? LevelToAmplitude(level) : 0;
}

void SendToneAmplitudes(ArrayType& staging, std::int32_t amplitude1, std::int32_t amplitude2) {
  StagePayloadWord(staging, Channel1AmplitudeOffset, amplitude1);
  StagePayloadWord(staging, Channel2AmplitudeOffset, amplitude2);
  SendPayload(staging, ToneFunction, ToneCommandBytes);
}

std::optional<std::int32_t> FrequencyToSend(const conversions::DecimalReading& reading) {
  // The limit applies before rounding, so 249.9 is refused although it would round to 250.
  // Infinite values are never complete and stop here too.
  if (!reading.complete || reading.value < LowestFrequency) return std::nullopt;
  return conversions::RoundToInt32(reading.value);
}

void SendFrequencyCommand(ArrayType& staging, std::int32_t function, std::int32_t hertz) {
  StagePayloadWord(staging, FrequencyOffset, hertz);
  SendPayload(staging, function, FrequencyCommandBytes);
}

}  // namespace device
