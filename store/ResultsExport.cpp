/*
 * Turns measured points into one text, CSV or JSON, with a row or an object for each point. Both
 * formats walk the same table of columns, so their names and order agree. A column's function
 * takes its value out of the point as a Field, and the type the Field holds then decides how
 * CsvText or JsonValue writes it. The table is the only state kept between calls, and it is
 * constant.
 */
#include "store/ResultsExport.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "station/ResultNames.h"
#include "store/StoredNames.h"

namespace store {
namespace {

// A field: text, a whole number, a number that may be absent (an absent limit) or a point's
// readings. JSON has no infinity: a level that is not finite is null there.
using Field = std::variant<std::string, std::int64_t, std::optional<double>, std::vector<double>>;

// The name serves as the CSV heading and as the JSON key, so it has to be unique: a repeated one
// would give two CSV columns but a single JSON member.
struct Column {
  const char* name;
  std::function<Field(const PointRow&)> value;
};

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale: 0.1 gives 0.1, and infinity gives inf. The longest such text has 24
// characters, so the buffer suffices and the error code is not checked.
std::string NumberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Built at the first call and shared from then on. The order of the entries is the order of the
// columns in both formats; a new entry appears in both.
const std::vector<Column>& Columns() {
  static const std::vector<Column> columns = {
      {"run_id", [](const PointRow& p) -> Field { return p.run.id; }},
      {"serial", [](const PointRow& p) -> Field { return p.run.identity.serial; }},
      {"operator", [](const PointRow& p) -> Field { return p.run.identity.operatorName; }},
      {"station", [](const PointRow& p) -> Field { return p.run.identity.station; }},
      {"start_utc", [](const PointRow& p) -> Field { return p.run.identity.startUtc; }},
      {"end_utc", [](const PointRow& p) -> Field { return p.run.identity.endUtc; }},
      {"plan_name", [](const PointRow& p) -> Field { return p.run.identity.planName; }},
      {"plan_file", [](const PointRow& p) -> Field { return p.run.identity.planFile; }},
      {"plan_sha256", [](const PointRow& p) -> Field { return p.run.identity.planSha256; }},
      {"software_version",
       [](const PointRow& p) -> Field { return p.run.identity.softwareVersion; }},
      {"device_library_version",
       [](const PointRow& p) -> Field { return p.run.identity.deviceLibraryVersion; }},
      {"run_verdict", [](const PointRow& p) -> Field { return OutcomeName(p.run.outcome); }},
      {"step_index", [](const PointRow& p) -> Field { return std::int64_t{p.stepIndex}; }},
      {"step_name", [](const PointRow& p) -> Field { return p.stepName; }},
      {"step_kind",
       [](const PointRow& p) -> Field { return std::string(station::StepKindName(p.stepKind)); }},
      {"step_verdict",
       [](const PointRow& p) -> Field { return std::string(station::VerdictText(p.stepVerdict)); }},
      {"point_index", [](const PointRow& p) -> Field { return std::int64_t{p.pointIndex}; }},
      {"quantity",
       [](const PointRow& p) -> Field {
         return std::string(station::QuantityName(p.point.quantity));
       }},
      {"frequency_hz", [](const PointRow& p) -> Field { return p.point.frequencyHz; }},
      {"value", [](const PointRow& p) -> Field { return p.point.statistics.mean; }},
      {"lower_limit", [](const PointRow& p) -> Field { return p.point.limits.lower; }},
      {"upper_limit", [](const PointRow& p) -> Field { return p.point.limits.upper; }},
      {"margin", [](const PointRow& p) -> Field { return p.point.margin; }},
      {"point_verdict",
       [](const PointRow& p) -> Field {
         return std::string(station::VerdictText(p.point.verdict));
       }},
      {"repeat_count",
       [](const PointRow& p) -> Field { return std::int64_t{p.point.statistics.count}; }},
      {"standard_deviation",
       [](const PointRow& p) -> Field { return p.point.statistics.standardDeviation; }},
      {"spread", [](const PointRow& p) -> Field { return p.point.statistics.spread; }},
      {"standard_deviation_limit",
       [](const PointRow& p) -> Field { return p.point.standardDeviationLimit; }},
      {"readings", [](const PointRow& p) -> Field { return p.point.readings; }},
  };
  return columns;
}

// A spreadsheet takes a cell that begins with one of these for a formula, and runs it.
constexpr std::string_view FormulaStarts = "=+-@\t\r";

// A text as a spreadsheet shows it and never runs: one that would begin a formula gets a leading
// apostrophe, which spreadsheets read as "text follows". Numbers are written as numbers, a
// negative one included.
std::string InertText(const std::string& text) {
  // Only the first character counts: =A1 becomes '=A1, while A=1 stays as it is.
  if (!text.empty() && FormulaStarts.find(text.front()) != std::string_view::npos) {
    return '\'' + text;
  }
  return text;
}

std::string CsvText(const Field& field) {
  if (const auto* text = std::get_if<std::string>(&field)) return InertText(*text);
  if (const auto* integer = std::get_if<std::int64_t>(&field)) return std::to_string(*integer);
  if (const auto* number = std::get_if<std::optional<double>>(&field)) {
    // An absent number leaves the field empty, where JSON has null.
    return *number ? NumberText(**number) : std::string();
  }
  // The readings in one field, separated by spaces.
  std::string text;
  for (const double reading : std::get<std::vector<double>>(field)) {
    // An empty text means that no reading has been written yet, as NumberText gives at least one
    // character. Readings 1.5 and 2 become "1.5 2"; no readings leave the field empty.
    if (!text.empty()) text += ' ';
    text += NumberText(reading);
  }
  return text;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
std::string CsvQuoted(const std::string& text) {
  // Text that needs no quotes is returned unchanged, so numbers stay bare.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // The quote itself is copied first and then repeated: a"b becomes "a""b".
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

// Taking an optional lets a plain reading and a limit share this check; both an absent and an
// infinite number end as null.
nlohmann::ordered_json JsonNumber(std::optional<double> number) {
  if (!number || !std::isfinite(*number)) return nullptr;
  return *number;
}

nlohmann::ordered_json JsonValue(const Field& field) {
  // Text goes out without the apostrophe of the CSV, so a serial such as =A1 differs between the
  // two exports.
  if (const auto* text = std::get_if<std::string>(&field)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&field)) return *integer;
  if (const auto* number = std::get_if<std::optional<double>>(&field)) return JsonNumber(*number);
  // Made an array explicitly, since a default-constructed value is null: a point without readings
  // gets [].
  nlohmann::ordered_json readings = nlohmann::ordered_json::array();
  for (const double reading : std::get<std::vector<double>>(field)) {
    readings.push_back(JsonNumber(reading));
  }
  return readings;
}

}  // namespace

std::string PointsAsCsv(const std::vector<PointRow>& points) {
  constexpr const char* LineEnd = "\r\n";
  std::string csv;
  for (const Column& column : Columns()) {
    if (!csv.empty()) csv += ',';
    csv += column.name;
  }
  csv += LineEnd;
  for (const PointRow& point : points) {
    // A flag is needed here, as csv already holds the heading line and is no longer empty.
    bool first = true;
    for (const Column& column : Columns()) {
      if (!first) csv += ',';
      first = false;
      // The apostrophe has to come before the quoting: =1,2 becomes '=1,2 and then "'=1,2". The
      // other way round, the opening quote would hide the = from InertText.
      csv += CsvQuoted(CsvText(column.value(point)));
    }
    csv += LineEnd;
  }
  return csv;
}

std::string PointsAsJson(const std::vector<PointRow>& points) {
  // Without points the result is an empty array, whereas the CSV still has its heading line.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const PointRow& point : points) {
    // The ordered type keeps the keys in the order of Columns(); the library's plain json would
    // sort them by name.
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (const Column& column : Columns()) row[column.name] = JsonValue(column.value(point));
    rows.push_back(std::move(row));
  }
  // With its default settings dump throws on text that is not valid UTF-8; the CSV passes such
  // bytes through.
  return rows.dump(2) + '\n';
}

}  // namespace store
