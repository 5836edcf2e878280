// A JSON text parsed strictly and within bounds (nlohmann's parser; a key given twice in one
// object is refused as well, and so are a text nested too deep, an array too long, too many
// values and a number too large for a double, each as the parser meets it, so that no text
// costs more than its limits allow), and the position in the text of every object member and
// array element, so that a reader that refuses a value can say where it stands.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "station/PlanError.h"

namespace station {

// What one kind of file may hold.
struct JsonLimits {
  std::size_t mostBytes = 0;
  std::size_t mostDepth = 0;     // arrays and objects inside one another, the outermost counted
  std::size_t mostElements = 0;  // of one array
  std::size_t mostValues = 0;    // in the whole text, arrays and objects counted
};

inline constexpr std::size_t Kibibyte = 1024;
inline constexpr std::size_t Mebibyte = Kibibyte * Kibibyte;

// A plan: its steps, each step's mask of eleven points.
inline constexpr JsonLimits PlanLimits{Mebibyte, 16, 1000, 100000};
// A reference curve: eleven points of three numbers.
inline constexpr JsonLimits CurveLimits{64 * Kibibyte, 8, 100, 1000};
// A run's JSON report: every step's points and, for a tone, its spectrum of 4097 levels.
inline constexpr JsonLimits ReportLimits{32 * Mebibyte, 16, 10000, 2000000};

class JsonSource {
 public:
  // Throws PlanError naming `file` and the position of a syntax fault, a repeated key, a number
  // too large or a limit passed.
  JsonSource(std::string file, std::string text, const JsonLimits& limits);

  const nlohmann::json& Root() const { return root_; }
  const std::string& File() const { return file_; }
  const std::string& Text() const { return text_; }
  // Where the member's key or the element starts; the text's start for the root.
  SourcePosition At(const nlohmann::json::json_pointer& where) const;
  // The position of byte `offset` of the text.
  SourcePosition PositionOf(std::size_t offset) const;

 private:
  std::string file_;
  std::string text_;
  nlohmann::json root_;
};

// The JSON file a command or plan names, which must be a regular one (a FIFO or a device is
// refused unopened, so that no read can hang on it; throws PlanFileError), and no larger than
// its limits allow (refused before it is read whole; throws PlanError).
JsonSource ReadJsonFile(const std::string& file, const JsonLimits& limits);

// `where` as a reader names it: members by name joined by points, elements by their index from
// 0 in brackets ("steps[1].limits.level_db_spl"), each name as an excerpt; "(the file)" for the
// root.
std::string KeyName(const nlohmann::json::json_pointer& where);

}  // namespace station
