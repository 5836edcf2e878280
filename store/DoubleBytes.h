// Doubles as bytes for a BLOB or BYTEA column: IEEE 754 binary64, little-endian, so that a reading
// or a spectrum reads back bit for bit on every engine and machine, a level of silence (-inf)
// included.
#pragma once

#include <optional>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

Blob DoublesToBytes(const std::vector<double>& values);
// Empty when the size is not a whole number of doubles.
std::optional<std::vector<double>> DoublesFromBytes(const Blob& blob);

}  // namespace store
