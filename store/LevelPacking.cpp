/*
 * Converts levels to and from their stored bytes and maps each packing to its name. PackLevels
 * writes a count, then the compressed byte planes; UnpackLevels checks the count and the stream
 * before it rebuilds the values. LevelsFromBytes picks the decoder for a cell's packing.
 */
#include "store/LevelPacking.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "store/DoubleBytes.h"

namespace store {
namespace {

constexpr std::size_t BytesPerValue = sizeof(std::uint64_t);
constexpr std::size_t CountBytes = sizeof(std::uint32_t);
// Far more levels than any spectrum holds (4097 today): a count beyond it is damage, and is not
// allocated.
constexpr std::uint32_t MostLevels = 1u << 24;

constexpr std::array<std::pair<LevelPacking, std::string_view>, 3> Names = {
    {{LevelPacking::Binary64, "binary64"},
     {LevelPacking::ZlibPlanes, "zlib_byte_planes"},
     {LevelPacking::RecordedWords, "recorded_words"}}};

}  // namespace

// A value missing from the table gives an empty view, so a new packing needs its entry in Names.
std::string_view LevelPackingName(LevelPacking packing) {
  for (const auto& [value, name] : Names) {
    if (value == packing) return name;
  }
  return {};
}

std::optional<LevelPacking> LevelPackingFromName(std::string_view name) {
  for (const auto& [value, text] : Names) {
    if (text == name) return value;
  }
  return std::nullopt;
}

Blob PackLevels(const std::vector<double>& levels) {
  const std::size_t count = levels.size();
  std::vector<Bytef> planes(count * BytesPerValue);
  for (std::size_t i = 0; i < count; ++i) {
    const auto bits = std::bit_cast<std::uint64_t>(levels[i]);
    for (std::size_t plane = 0; plane < BytesPerValue; ++plane) {
      // With 3 values, byte 2 of value 1 lands at 2 * 3 + 1 = 7. UnpackLevels uses the same index,
      // so the two must change together.
      planes[plane * count + i] = static_cast<Bytef>(bits >> (plane * CHAR_BIT));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(planes.size()));
  Blob packed;
  packed.bytes.resize(CountBytes + size);
  for (std::size_t i = 0; i < CountBytes; ++i) {
    // Shifting puts the low byte first on every machine: a count of 300 is stored as 44, 1, 0, 0.
    packed.bytes[i] = static_cast<std::uint8_t>(count >> (i * CHAR_BIT));
  }
  // compress2 fails only without memory or with a buffer below compressBound's.
  if (compress2(packed.bytes.data() + CountBytes, &size, planes.data(),
                static_cast<uLong>(planes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::bad_alloc();
  }
  // compress2 has replaced the bound in `size` with the length it wrote; the unused tail must go,
  // because UnpackLevels refuses bytes left after the stream.
  packed.bytes.resize(CountBytes + size);
  return packed;
}

std::optional<std::vector<double>> UnpackLevels(const Blob& packed) {
  if (packed.bytes.size() < CountBytes) return std::nullopt;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < CountBytes; ++i) {
    count |= static_cast<std::uint32_t>(packed.bytes[i]) << (i * CHAR_BIT);
  }
  // Checked before the allocation, which this keeps to 2^24 * 8 bytes, or 128 MiB.
  if (count > MostLevels) return std::nullopt;
  std::vector<Bytef> planes(std::size_t{count} * BytesPerValue);
  uLongf size = static_cast<uLongf>(planes.size());
  // A whole stream that gives exactly the count's bytes: Z_BUF_ERROR when it gives more or is cut.
  uLong consumed = static_cast<uLong>(packed.bytes.size() - CountBytes);
  // On return `size` holds the bytes produced and `consumed` the bytes read, so a stream too short
  // for the count, or one followed by extra bytes, is refused even when the call succeeds.
  if (uncompress2(planes.data(), &size, packed.bytes.data() + CountBytes, &consumed) != Z_OK ||
      size != planes.size() || consumed != packed.bytes.size() - CountBytes) {
    return std::nullopt;
  }
  std::vector<double> levels(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t bits = 0;
    for (std::size_t plane = 0; plane < BytesPerValue; ++plane) {
      bits |= static_cast<std::uint64_t>(planes[plane * count + i]) << (plane * CHAR_BIT);
    }
    levels[i] = std::bit_cast<double>(bits);
  }
  return levels;
}

std::optional<std::vector<double>> LevelsFromBytes(const Blob& bytes, LevelPacking packing) {
  switch (packing) {
    case LevelPacking::Binary64:
      return DoublesFromBytes(bytes);
    case LevelPacking::ZlibPlanes:
      return UnpackLevels(bytes);
    // These bytes are a recording, not levels, so the caller gets the same empty result as for
    // damaged bytes.
    case LevelPacking::RecordedWords:
      break;
  }
  return std::nullopt;
}

}  // namespace store
