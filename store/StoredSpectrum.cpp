/*
 * Chooses the form in which a spectrum's levels go into a row, and turns a row's cells back into
 * levels. Writing tries the recording first and falls back to packed levels when the recomputed
 * bytes differ or nothing can be recomputed. Reading branches on the packing, and both directions
 * go through station::SpectrumOf, so a change in its rounding shows up as a digest mismatch on
 * rows already kept.
 */
#include "store/StoredSpectrum.h"

#include <string_view>

#include "station/RecordedSpectrum.h"
#include "station/calibration/FileDigest.h"
#include "store/DoubleBytes.h"
#include "store/StoreFailure.h"
#include "store/WordPacking.h"

namespace store {
namespace {

std::string LevelsSha256(const Blob& levelBytes) {
  return station::Sha256HexOf(std::string_view(
      reinterpret_cast<const char*>(levelBytes.bytes.data()), levelBytes.bytes.size()));
}

// No curve gives no digest, so digest and text are present or absent together, as LevelsOfCells
// demands.
std::optional<std::string> TextSha256(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return station::Sha256HexOf(*text);
}

}  // namespace

SpectrumCells SpectrumCellsOf(const std::vector<double>& levels,
                              const station::SpectrumRecording& recording) {
  const Blob levelBytes = DoublesToBytes(levels);
  if (const std::optional<std::vector<double>> recomputed = station::SpectrumOf(recording)) {
    // Compared as bytes, not as doubles: 0.0 and -0.0 compare equal as numbers but would give
    // different digests on reading.
    if (DoublesToBytes(*recomputed) == levelBytes) {
      return {PackWords(recording.words), LevelPacking::RecordedWords,
              recording.offsetDb,         TextSha256(recording.correctionText),
              recording.correctionText,   LevelsSha256(levelBytes)};
    }
  }
  return PackedLevelCells(levels);
}

SpectrumCells PackedLevelCells(const std::vector<double>& levels) {
  return {PackLevels(levels), LevelPacking::ZlibPlanes, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt};
}

std::optional<std::vector<double>> LevelsOfCells(const SpectrumCells& cells,
                                                 const std::string& whose) {
  if (cells.packing != LevelPacking::RecordedWords) {
    if (cells.offsetDb || cells.correctionSha256 || cells.levelsSha256) return std::nullopt;
    return LevelsFromBytes(cells.bytes, cells.packing);
  }
  // A curve named is one the store keeps.
  if (!cells.levelsSha256 || cells.correctionSha256.has_value() != cells.correctionText.has_value())
    return std::nullopt;
  std::optional<std::vector<std::int32_t>> words = UnpackWords(cells.bytes);
  if (!words) return std::nullopt;
  const std::optional<std::vector<double>> levels =
      station::SpectrumOf({std::move(*words), cells.offsetDb, cells.correctionText});
  if (!levels) return std::nullopt;
  // Reached only when the cells are well formed, which is why a mismatch throws where damaged
  // cells give an empty result.
  if (LevelsSha256(DoublesToBytes(*levels)) != *cells.levelsSha256) {
    throw StoreFailure(whose +
                       " is kept as its recording, which does not recompute to the levels "
                       "measured (their SHA-256 differs): this program's analysis is not the one "
                       "that measured it, or the row was changed; the spectrum is not read");
  }
  return levels;
}

}  // namespace store
