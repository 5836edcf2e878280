// The payload of DSP function 11: the gains of the nine band-pass filters, in thousandths of
// a dB, in the 20 slots of the band-pass program's gain table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The factor from the dB entered to the unit sent.
inline constexpr std::int32_t tranmissionGain = 1000;

// 250 Hz to 6000 Hz.
inline constexpr int BandCount = 9;
using BandGains = std::array<std::int32_t, BandCount>;

// A field's text read with StrToInt (EConvertError unless it is an integer) times
// tranmissionGain; a product outside 32 bits keeps its low 32 bits, read as two's complement.
std::int32_t GainInTransmissionUnits(std::string_view text);

// Writes the gains into slots 1 to 9 of TxArray and zeros into the remaining slots, each least
// significant byte first, then stages the 80 bytes and runs function 11 on them.
void SendBandGains(const BandGains& gains);
