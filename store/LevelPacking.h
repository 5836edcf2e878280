// A spectrum's levels as the store keeps them since schema version 4: lossless, every value's
// bits as they were, in about three quarters of the bytes of the plain binary64 form. The bytes
// of the values are laid out plane by plane (every value's lowest byte, then every value's next
// byte, ...) and the planes compressed with zlib: a spectrum's levels share their sign, exponent
// and first mantissa bits, so the high planes shrink to almost nothing, while the low mantissa
// bits are the recording's noise and shrink hardly at all: 78 % of the plain form on the
// simulator's spectra. (Before the planes, an XOR of each value's bits with the previous one's
// gained 0.2 % more there, an integer difference 1.8 %: left out for the one plain form.)
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

// The forms of step_spectrum.levels_db_spl, as its column `packing` names them.
enum class LevelPacking {
  Binary64,    // store/DoubleBytes.h: what versions 1 to 3 wrote, and a migrated store keeps
  ZlibPlanes,  // this file's form, which version 4 writes, and version 5 where no recording does
  // Not levels but the recording they are computed from (store/StoredSpectrum.h), since
  // version 5.
  RecordedWords,
};

std::string_view LevelPackingName(LevelPacking packing);
std::optional<LevelPacking> LevelPackingFromName(std::string_view name);

// The value count (4 bytes, little-endian), then the zlib stream of the byte planes.
Blob PackLevels(const std::vector<double>& levels);
// Empty when the bytes are not a packing of levels (cut, damaged, or a count beyond reason).
std::optional<std::vector<double>> UnpackLevels(const Blob& packed);

// The levels of a cell in the form `packing` names, Binary64 or ZlibPlanes.
std::optional<std::vector<double>> LevelsFromBytes(const Blob& bytes, LevelPacking packing);

}  // namespace store
