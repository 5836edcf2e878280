// The DSP programs a QUORVADLL of ours runs, and the recording the calibration program makes:
// what every device library shares about a program, whatever device plays and records.
#pragma once

#include <cstdint>

#include "device/QuorvaDll.h"

namespace quorva_dll {

enum class Program { None, Calibration, BandPass };

// A recording's word pairs (microphone 2, microphone 1) when a device is not told otherwise.
inline constexpr std::int32_t DefaultPairsPerRecording = 4095;
// The longest recording one QV_GetIntArray call can hand over.
inline constexpr std::int32_t MaxPairsPerRecording =
    static_cast<std::int32_t>(sizeof(ArrayIntType) / sizeof(std::int32_t) / 2);

// The payloads' and the recordings' words are signed 32-bit integers.
inline constexpr std::int32_t BytesPerWord = 4;

}  // namespace quorva_dll
