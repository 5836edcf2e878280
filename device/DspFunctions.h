// The DSP function codes of the two device programs, with their payload sizes.
#pragma once

#include <cstdint>

namespace device {

// Calibration program.
inline constexpr std::int32_t ToneFunction = 101;               // both channels' amplitudes
inline constexpr std::int32_t Channel1FrequencyFunction = 111;  // channel 1 frequency in Hz
inline constexpr std::int32_t Channel2FrequencyFunction = 112;  // channel 2 frequency in Hz
inline constexpr std::int32_t RecordFunction = 201;             // record; read back its words

inline constexpr std::int32_t ToneCommandBytes = 8;
inline constexpr std::int32_t FrequencyCommandBytes = 4;

// Band-pass program.
inline constexpr std::int32_t BandGainsFunction = 11;
inline constexpr std::int32_t BandGainSlots = 20;  // NUM_FILTERS_MAX
inline constexpr std::int32_t BandGainsBytes = BandGainSlots * 4;

}  // namespace device
