// The device's two tone outputs, numbered as its frequency commands, the windows' controls and
// quorva-measure's --channel number them.
#pragma once

#include <cstdint>

#include "device/DspFunctions.h"

namespace device {

enum class OutputChannel : std::int16_t {
  None = 0,  // no output chosen
  One = 1,
  Two = 2,
};

// The output's frequency command: 111 for channel 1, 112 for channel 2 (and for any other).
constexpr std::int32_t FrequencyFunction(OutputChannel channel) {
  return channel == OutputChannel::One ? Channel1FrequencyFunction : Channel2FrequencyFunction;
}

}  // namespace device
