// The DSP functions of the two programs as a device library receives them: a function code and
// the first bytes of the staged payload, decoded into what the function asks of the device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "device/DspFunctions.h"
#include "quorvadll/Program.h"

namespace quorva_dll {

// Calibration program, function 101: both channels' tone amplitudes, channel 1 first.
struct SetAmplitudes {
  std::array<std::int32_t, 2> amplitude{};
  friend bool operator==(const SetAmplitudes&, const SetAmplitudes&) = default;
};
// Functions 111 and 112: one channel's tone frequency; channel 0 is output channel 1.
struct SetFrequency {
  std::size_t channel = 0;
  std::int32_t frequencyHz = 0;
  friend bool operator==(const SetFrequency&, const SetFrequency&) = default;
};
// Function 201: record; QV_DSPFuncRx(201) then gives the recording's byte count.
struct StartRecording {
  friend bool operator==(const StartRecording&, const StartRecording&) = default;
};
// Band-pass program, function 11: the gains of every slot.
struct SetBandGains {
  std::array<std::int32_t, device::BandGainSlots> gains{};
  friend bool operator==(const SetBandGains&, const SetBandGains&) = default;
};

using DspCommand = std::variant<SetAmplitudes, SetFrequency, StartRecording, SetBandGains>;

// What function `code` of `program` asks, from the first `count` of the `staged` bytes (all of
// them where fewer are staged; none for a negative count). Nothing when no program is loaded, the
// program has no such function, or the payload is shorter than the function's: the device then
// does nothing.
std::optional<DspCommand> DecodeDspFunction(Program program, std::int32_t code,
                                            std::span<const std::uint8_t> staged,
                                            std::int32_t count);

// Calls the one of `handlers` that takes the command's kind: std::visit(Handlers{...}, command).
template <class... Handler>
struct Handlers : Handler... {
  using Handler::operator()...;
};
// Clang before 17 deduces no aggregate's template arguments without it.
template <class... Handler>
Handlers(Handler...) -> Handlers<Handler...>;

}  // namespace quorva_dll
