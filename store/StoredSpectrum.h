// A tone step's spectrum as a row of step_spectrum keeps it. Since schema version 5 the store
// keeps, where it can, what the levels are computed from in place of the levels: the analysed
// microphone's words (store/WordPacking.h, a fifth of the levels' bytes), the check's offset and
// the correction curve's file, with the SHA-256 of the levels' binary64 bytes. It keeps that form
// only when recomputing the spectrum from it (station/RecordedSpectrum.h) gives the measured levels
// bit for bit, and the packed levels (store/LevelPacking.h) otherwise; reading it back recomputes
// the levels and refuses them unless their digest is the one kept, so that a program whose
// analysis differs never reads a spectrum other than the one measured.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"
#include "store/LevelPacking.h"
#include "store/SqlConnection.h"

namespace store {

// The row's cells: levels_db_spl, packing, and (the recording form alone) offset_db,
// correction_sha256 with the curve file's bytes (correction_file) and levels_sha256.
struct SpectrumCells {
  Blob bytes;
  LevelPacking packing = LevelPacking::ZlibPlanes;
  std::optional<double> offsetDb;
  std::optional<std::string> correctionSha256;
  std::optional<std::string> correctionText;
  std::optional<std::string> levelsSha256;
};

// The recording form when `recording` recomputes to `levels` bit for bit, the packed levels
// otherwise.
SpectrumCells SpectrumCellsOf(const std::vector<double>& levels,
                              const station::SpectrumRecording& recording);
// The packed levels.
SpectrumCells PackedLevelCells(const std::vector<double>& levels);

// The levels the cells keep. Empty when they are not cells this program writes (a packing
// damaged, a digest or offset where the form has none); throws StoreFailure, saying that
// `whose` spectrum does not recompute to the levels measured, when the recording's levels have
// another digest.
std::optional<std::vector<double>> LevelsOfCells(const SpectrumCells& cells,
                                                 const std::string& whose);

}  // namespace store
