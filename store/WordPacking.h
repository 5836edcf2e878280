// A recording's words as the store keeps them since schema version 5, losslessly: each word
// predicted from the ones before by an integer linear predictor, and what the prediction misses
// (the recording's noise, a few thousand words where the words reach millions) Rice-coded. The
// predictor is the one of fewest bytes among FLAC's fixed ones (orders 1 to 4) and the
// Hann-windowed autocorrelation's (Levinson-Durbin, orders 4 to MostPredictorOrder by fours,
// coefficients rounded to integers of PredictorPrecisionBits), or none; the decoder needs only the
// integers it reads. On the simulator's recordings: 37 % of the words' bytes (bench/README.md).
//
// Written here, not taken from libFLAC (Debian's libflac 1.4 takes 32-bit words): its stream
// format adds a header, frame headers and checksums the store's own digest already covers, and
// its encoder's dozen calls would each need a stand-in to be opened on demand as zlib is; this
// coder is two pages of integer arithmetic, and its bytes are documented in docs/results-store.md.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/SqlConnection.h"

namespace store {

inline constexpr int MostPredictorOrder = 32;
inline constexpr int PredictorPrecisionBits = 14;

// The word count (4 bytes, little-endian), the predictor's order (1 byte), its shift (1 byte) and
// coefficients (2 bytes each, little-endian), then bits from the highest of each byte: the first
// `order` words as they are (32 bits each), then the residuals in partitions of 256, each a 6-bit
// Rice parameter k and, per residual, its zigzag code's quotient by 2^k in unary (that many 0 bits,
// then a 1) and its k low bits; the last byte filled with 0 bits.
Blob PackWords(const std::vector<std::int32_t>& words);
// Empty when the bytes are not a packing of words (cut, damaged, or a count beyond reason).
std::optional<std::vector<std::int32_t>> UnpackWords(const Blob& packed);

}  // namespace store
