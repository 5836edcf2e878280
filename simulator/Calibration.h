// The scale of the recorded words: how many words of amplitude a tone of 90 dB SPL has at its
// microphone. simulator/README.md gives the derivation.
#pragma once

#include <cstdint>

namespace quorva_sim {

inline constexpr std::int32_t SampleRateHz = 24000;
// The tone amplitude that stands for 90 dB SPL; each factor 10 less is 20 dB less.
inline constexpr double FullLevelAmplitude = 10000.0;
inline constexpr double FullLevelDbSpl = 90.0;

// Words of amplitude of a 90 dB SPL tone (about 5141300).
double WordAmplitudeAtFullLevel();

}  // namespace quorva_sim
