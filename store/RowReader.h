// Reading a row back as the store wrote it: each cell of the kind its column holds, or a
// failure that names a store written otherwise.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "store/DoubleBytes.h"
#include "store/LevelPacking.h"
#include "store/SqlConnection.h"
#include "store/StoreFailure.h"
#include "store/StoredSpectrum.h"

namespace store {

// Reading back what the store wrote; a cell of another kind means a store written otherwise.
class RowReader {
 public:
  RowReader(const SqlRow& row, const std::string& name) : row_(row), name_(name) {}

  std::string Text(std::size_t column) const {
    if (const auto* text = std::get_if<std::string>(&row_.at(column))) return *text;
    if (std::holds_alternative<std::monostate>(row_.at(column))) return {};
    Corrupt();
  }
  std::int64_t Integer(std::size_t column) const {
    if (const auto* integer = std::get_if<std::int64_t>(&row_.at(column))) return *integer;
    Corrupt();
  }
  std::optional<double> OptionalReal(std::size_t column) const {
    const SqlValue& value = row_.at(column);
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      return static_cast<double>(*integer);
    }
    Corrupt();
  }
  double Real(std::size_t column) const {
    return OptionalReal(column).value_or(std::numeric_limits<double>::quiet_NaN());
  }
  std::vector<double> Doubles(std::size_t column) const {
    if (const auto* blob = std::get_if<Blob>(&row_.at(column))) {
      if (std::optional<std::vector<double>> values = DoublesFromBytes(*blob)) return *values;
    }
    Corrupt();
  }
  bool IsNull(std::size_t column) const {
    return std::holds_alternative<std::monostate>(row_.at(column));
  }
  template <typename FromName>
  auto Named(std::size_t column, FromName fromName) const {
    if (const auto value = fromName(Text(column))) return *value;
    Corrupt();
  }
  // The levels of step_spectrum's levels_db_spl, packing, offset_db, levels_sha256 and
  // correction_sha256 with its correction_file's file_bytes from `first` on
  // (store/StoredSpectrum.h); `whose` names the spectrum in a refusal.
  std::vector<double> Spectrum(std::size_t first, const std::string& whose) const {
    SpectrumCells cells;
    cells.packing = Named(first + 1, LevelPackingFromName);
    cells.offsetDb = OptionalReal(first + 2);
    if (!IsNull(first + 3)) cells.levelsSha256 = Text(first + 3);
    if (!IsNull(first + 4)) cells.correctionSha256 = Text(first + 4);
    if (const auto* file = std::get_if<Blob>(&row_.at(first + 5))) {
      cells.correctionText = std::string(file->bytes.begin(), file->bytes.end());
    } else if (!IsNull(first + 5)) {
      Corrupt();
    }
    if (const auto* blob = std::get_if<Blob>(&row_.at(first))) {
      cells.bytes = *blob;
      if (std::optional<std::vector<double>> values = LevelsOfCells(cells, whose)) return *values;
    }
    Corrupt();
  }
  // A row whose cells read but do not belong together.
  [[noreturn]] void Corrupt() const {
    throw StoreFailure("the results store " + name_ + " holds a value this program did not write");
  }

 private:
  const SqlRow& row_;
  const std::string& name_;
};

}  // namespace store
