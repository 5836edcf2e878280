/*
 * Packs doubles into a blob and back through their 64-bit patterns, using shifts rather than a
 * memory copy, so the machine's own byte order plays no part.
 */
#include "store/DoubleBytes.h"

#include <bit>
#include <climits>
#include <cstdint>

namespace store {
namespace {
constexpr std::size_t BytesPerDouble = sizeof(std::uint64_t);
static_assert(sizeof(double) == BytesPerDouble);
}  // namespace

Blob DoublesToBytes(const std::vector<double>& values) {
  Blob blob;
  blob.bytes.reserve(values.size() * BytesPerDouble);
  for (const double value : values) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < BytesPerDouble; ++i) {
      // Lowest byte first: 1.0 has the bits 0x3FF0000000000000 and is stored as six zero bytes,
      // then F0, then 3F.
      blob.bytes.push_back(static_cast<std::uint8_t>(bits >> (i * CHAR_BIT)));
    }
  }
  return blob;
}

std::optional<std::vector<double>> DoublesFromBytes(const Blob& blob) {
  if (blob.bytes.size() % BytesPerDouble != 0) return std::nullopt;
  std::vector<double> values;
  values.reserve(blob.bytes.size() / BytesPerDouble);
  for (std::size_t at = 0; at < blob.bytes.size(); at += BytesPerDouble) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < BytesPerDouble; ++i) {
      // The byte is widened before the shift, because shifting a promoted int by 32 or more is
      // undefined.
      bits |= static_cast<std::uint64_t>(blob.bytes[at + i]) << (i * CHAR_BIT);
    }
    values.push_back(std::bit_cast<double>(bits));
  }
  return values;
}

}  // namespace store
