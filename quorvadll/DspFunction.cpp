#include "quorvadll/DspFunction.h"

#include <algorithm>

using device::BandGainsBytes;
using device::BandGainsFunction;
using device::Channel1FrequencyFunction;
using device::Channel2FrequencyFunction;
using device::FrequencyCommandBytes;
using device::RecordFunction;
using device::ToneCommandBytes;
using device::ToneFunction;

namespace quorva_dll {
namespace {

// A signed 32-bit integer, least significant byte first.
std::int32_t LittleEndianWord(std::span<const std::uint8_t> bytes) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

std::optional<DspCommand> DecodeCalibrationFunction(std::int32_t code,
                                                    std::span<const std::uint8_t> payload) {
  switch (code) {
    case ToneFunction:
      if (payload.size() < ToneCommandBytes) return std::nullopt;
      return SetAmplitudes{
          {LittleEndianWord(payload), LittleEndianWord(payload.subspan(BytesPerWord))}};
    case Channel1FrequencyFunction:
    case Channel2FrequencyFunction:
      if (payload.size() < FrequencyCommandBytes) return std::nullopt;
      return SetFrequency{code == Channel1FrequencyFunction ? 0U : 1U, LittleEndianWord(payload)};
    case RecordFunction:
      return StartRecording{};
    default:
      return std::nullopt;
  }
}

std::optional<DspCommand> DecodeBandPassFunction(std::int32_t code,
                                                 std::span<const std::uint8_t> payload) {
  if (code != BandGainsFunction || payload.size() < BandGainsBytes) return std::nullopt;
  SetBandGains command;
  for (std::size_t slot = 0; slot < command.gains.size(); ++slot) {
    command.gains[slot] = LittleEndianWord(payload.subspan(slot * BytesPerWord));
  }
  return command;
}

}  // namespace

std::optional<DspCommand> DecodeDspFunction(Program program, std::int32_t code,
                                            std::span<const std::uint8_t> staged,
                                            std::int32_t count) {
  const std::span<const std::uint8_t> payload =
      staged.first(std::min(static_cast<std::size_t>(std::max(count, 0)), staged.size()));
  switch (program) {
    case Program::Calibration:
      return DecodeCalibrationFunction(code, payload);
    case Program::BandPass:
      return DecodeBandPassFunction(code, payload);
    case Program::None:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorva_dll
