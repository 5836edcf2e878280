// How the device lays a recording's words out: pairs of two words, the word of microphone 2
// first. The device layer counts the pairs by it and the analysis splits them by it; neither
// depends on the other, so the layout lies below both.
#pragma once

namespace conversions {

inline constexpr int WordsPerPair = 2;
// The place of each microphone's word within its pair.
inline constexpr int Microphone2Word = 0;
inline constexpr int Microphone1Word = 1;

}  // namespace conversions
