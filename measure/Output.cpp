/*
 * Writes tone and sweep results to a stream as text, CSV or JSON, and builds the CSV text of a
 * spectrum. A tone's values pass through one list of fields that feeds both CSV and JSON, so names
 * and order agree between them; the text format prints lines the analysis has already made. A
 * missing number becomes an empty cell in CSV, and null with a reason beside it in JSON. The
 * calibration is added in each format only when it is stated, so the columns and members do not
 * change otherwise.
 */
#include "measure/Output.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <variant>

#include "conversions/Conversions.h"
#include "station/CalibrationText.h"

namespace measure {

using conversions::IntToStr;
using conversions::RoundToInt;

namespace {

// The members in the order they are put in, as the CSV's columns.
using Json = nlohmann::ordered_json;

// A text long enough for any double's shortest form.
constexpr std::size_t NumberTextCapacity = 32;

// What a null of the JSON stands for, in the member named after it with this ending.
constexpr const char* ReasonSuffix = "_reason";
constexpr const char* NoHarmonicReason = "no harmonic of the fundamental lies in the spectrum";
constexpr const char* NoReadingReason = "the step has no reading";
constexpr const char* NoLevelReason = "the level has no value";

// These names are output values that scripts may compare; every kind other than Harmonic gives the
// second one.
const char* DistortionName(analysis::DistortionKind kind) {
  return kind == analysis::DistortionKind::Harmonic ? "thd" : "tdc";
}

// Why a number that is not finite has no value in JSON.
const char* NotFiniteReason(double x) {
  // NaN has to be tested first: NaN < 0.0 is false, so it would otherwise be called plus infinity.
  if (std::isnan(x)) return "not a number";
  return x < 0.0 ? "minus infinity" : "plus infinity";
}

// The set level minus the measured one in whole dB, as the window's table shows it.
std::int32_t LevelDifference(std::int16_t level, double measured) {
  // Positive when the measured level is below the set one: 80 set and 77.6 measured differ by 2.4,
  // which gives 2.
  return RoundToInt(level - measured);
}

// A real number that may have no value; `missing` says why when it has none.
struct Real {
  // An empty value means there is no number at all; a NaN or an infinity is still a value here and
  // is sorted out by PutReal.
  std::optional<double> value;
  const char* missing = "";
};

// One value of a tone's output under the name it has in both CSV and JSON. The variant's
// alternative decides how CsvCell and PutField write it, so a new alternative needs a branch in
// both.
struct ToneField {
  const char* name;
  std::variant<std::int64_t, Real, std::string> value;  // a string is a text
};

// The order of this list is the order of the CSV's columns and of the JSON's members, so a new
// field belongs where readers of either can take it. Frequencies are derived from bins by
// multiplying with the bin width.
std::vector<ToneField> ToneFields(const MeasureRequest& request, const ToneReading& reading) {
  const double binWidth = analysis::BinWidthHz;
  const analysis::DistortionAnalysis& distortion = reading.distortion;
  const auto real = [](double x) { return Real{x}; };
  return {
      {"channel", request.channel},
      {"frequency_hz", real(request.frequency)},
      {"level_db", request.level},
      {"microphone", request.microphone},
      {"max_frequency_hz", real(reading.maximum.MaxBin * binWidth)},
      {"max_level_db_spl", real(reading.maximum.MaxLevel)},
      {"time_level_db_spl", real(reading.maximum.TimeLevel)},
      {"stimulus_bin", reading.stimulusBin},
      {"stimulus_frequency_hz", real(reading.stimulusBin * binWidth)},
      {"stimulus_level_db_spl", real(reading.stimulusLevel)},
      {"distortion", std::string(DistortionName(request.distortion))},
      {"distortion_percent", analysis::HasDistortionValue(distortion)
                                 ? real(distortion.DistortionPercent)
                                 : Real{std::nullopt, NoHarmonicReason}},
      {"distortion_bins", distortion.DistortionBins},
  };
}

// The CSV's cell: a missing number is an empty cell.
std::string CsvCell(const ToneField& field) {
  if (const auto* whole = std::get_if<std::int64_t>(&field.value)) return IntToStr(*whole);
  // Only a missing number gives an empty cell; a value that is not finite is written by NumberText
  // as inf or nan, where the JSON has null.
  if (const auto* real = std::get_if<Real>(&field.value))
    return real->value ? NumberText(*real->value) : "";
  return std::get<std::string>(field.value);
}

void PrintCsvRow(std::ostream& out, const std::vector<std::string>& cells) {
  // The comma goes before each cell but the first, so no row ends in one. Cells are written as
  // they are, so a text that needs quoting must have been through CsvText.
  for (std::size_t i = 0; i < cells.size(); ++i) out << (i == 0 ? "" : ",") << cells[i];
  out << '\n';
}

// A number that is missing or not finite is null, with its reason in the member beside it.
void PutReal(Json& object, const std::string& name, const Real& real) {
  if (real.value && std::isfinite(*real.value)) {
    object[name] = *real.value;
    return;
  }
  // With no harmonic, for example, distortion_percent is null and distortion_percent_reason holds
  // NoHarmonicReason. A value that is present but gets here is NaN or infinite, so its reason
  // comes from the number and not from `missing`.
  object[name] = nullptr;
  object[name + ReasonSuffix] = real.value ? NotFiniteReason(*real.value) : real.missing;
}

void PutField(Json& object, const ToneField& field) {
  if (const auto* whole = std::get_if<std::int64_t>(&field.value))
    object[field.name] = *whole;
  else if (const auto* real = std::get_if<Real>(&field.value))
    PutReal(object, field.name, *real);
  else
    object[field.name] = std::get<std::string>(field.value);
}

// One line: compact, and a text that is not UTF-8 is mended rather than refused.
void PrintJson(std::ostream& out, const Json& value) {
  out << value.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The calibration's lines of text, after the window's.
void PrintCalibrationLines(std::ostream& out, const MeasurementCalibration& calibration) {
  // Not stated differs from stated without a check, which still prints its line with NoCheckText.
  if (!calibration.stated) return;
  const MicrophoneCalibration& applied = calibration.microphone;
  out << "calibration: "
      << (applied.check ? station::CheckText(*applied.check) : station::NoCheckText) << '\n';
  if (applied.correction)
    out << "correction: " << station::CorrectionText(*applied.correction) << '\n';
}

// The calibration's CSV columns: their names, and their cells (empty for none).
std::vector<std::string> CalibrationColumns() {
  // CalibrationCells must give its cells in this order and number, since nothing else ties a cell
  // to its column.
  return {"calibration_check", "calibration_checked_at_utc", "calibration_offset_db",
          "correction_file", "correction_sha256"};
}

// A text cell as CSV quotes it (RFC 4180) when it holds a comma, a quote or a line break: a file
// name may.
std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Doubles each quote inside the text: a"b,c becomes "a""b,c" once the outer quotes are on.
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<std::string> CalibrationCells(const MicrophoneCalibration& applied) {
  const auto& check = applied.check;
  const auto& correction = applied.correction;
  // All five cells are there even when empty, so a row stays as wide as its heading.
  // offsetDb.value() would throw for a check without an offset, so `check` must be a passing one.
  return {check ? IntToStr(check->id) : "", check ? check->checkedAtUtc : "",
          check ? NumberText(check->offsetDb.value()) : "",
          correction ? CsvText(correction->fileName) : "", correction ? correction->sha256 : ""};
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

void PutCalibration(Json& object, const MeasurementCalibration& calibration) {
  if (!calibration.stated) return;
  const MicrophoneCalibration& applied = calibration.microphone;
  // A list of name and value pairs is read by the JSON library as an object. Without a check the
  // member is still there, as null, so a reader can tell "none" from a calibration that was not
  // stated.
  object["calibration"] = applied.check ? Json{{"check", applied.check->id},
                                               {"checked_at_utc", applied.check->checkedAtUtc},
                                               {"offset_db", applied.check->offsetDb.value()}}
                                        : Json(nullptr);
  object["correction"] = applied.correction ? Json{{"file", applied.correction->fileName},
                                                   {"sha256", applied.correction->sha256}}
                                            : Json(nullptr);
}

}  // namespace

std::string NumberText(double x) {
  // The shortest form that reads back as the same double, whatever the locale: 0.1 gives 0.1. The
  // longest such text, as in -2.2250738585072014e-308, has 24 characters, so it fits the buffer
  // and result.ec needs no look.
  std::array<char, NumberTextCapacity> text{};
  const std::to_chars_result result = std::to_chars(text.data(), text.data() + text.size(), x);
  return std::string(text.data(), result.ptr);
}

void PrintTone(std::ostream& out, const MeasureRequest& request, const ToneReading& reading,
               const MeasurementCalibration& calibration) {
  // There is no default case, so a format added to OutputFormat needs a case here and in
  // PrintSweep, or nothing is printed.
  switch (request.format) {
    case OutputFormat::Text:
      out << reading.distortion.Line << '\n'
          << reading.maximum.Line << '\n'
          << reading.stimulusBinLine << '\n';
      PrintCalibrationLines(out, calibration);
      return;
    case OutputFormat::Csv: {
      // Names and values are collected in one pass over the same list, which keeps each value
      // under its heading.
      const std::vector<ToneField> fields = ToneFields(request, reading);
      std::vector<std::string> names, values;
      for (const ToneField& field : fields) {
        names.emplace_back(field.name);
        values.push_back(CsvCell(field));
      }
      if (calibration.stated) {
        Append(names, CalibrationColumns());
        // Appended under the same condition as the names, or the two rows would differ in width.
        Append(values, CalibrationCells(calibration.microphone));
      }
      PrintCsvRow(out, names);
      PrintCsvRow(out, values);
      return;
    }
    case OutputFormat::Json: {
      Json object = Json::object();
      for (const ToneField& field : ToneFields(request, reading)) PutField(object, field);
      PutCalibration(object, calibration);
      PrintJson(out, object);
      return;
    }
  }
}

void PrintSweep(std::ostream& out, const MeasureRequest& request,
                const std::vector<analysis::SweepEntry>& entries,
                const MeasurementCalibration& calibration) {
  switch (request.format) {
    case OutputFormat::Text:
      out << analysis::SweepTableHeading << '\n';
      for (const analysis::SweepEntry& entry : entries)
        out << analysis::SweepTableRow(entry, request.level) << '\n';
      PrintCalibrationLines(out, calibration);
      return;
    case OutputFormat::Csv: {
      std::vector<std::string> names = {"frequency_hz", "level_db_spl", "difference_db"};
      // The same condition guards the cells of each row below; the two must change together.
      if (calibration.stated) Append(names, CalibrationColumns());
      PrintCsvRow(out, names);
      for (const analysis::SweepEntry& entry : entries) {
        // A step without a reading keeps its row, with the level and the difference empty.
        std::vector<std::string> cells = {
            NumberText(entry.Frequency), entry.Level ? NumberText(*entry.Level) : "",
            entry.Level ? IntToStr(LevelDifference(request.level, *entry.Level)) : ""};
        // The same calibration is repeated on every row, so that each row can be read alone.
        if (calibration.stated) Append(cells, CalibrationCells(calibration.microphone));
        PrintCsvRow(out, cells);
      }
      return;
    }
    case OutputFormat::Json: {
      Json object = {{"channel", request.channel},
                     {"level_db", request.level},
                     {"microphone", request.microphone}};
      // Made an array at once, so that a sweep without entries gives [] and not null.
      Json steps = Json::array();
      for (const analysis::SweepEntry& entry : entries) {
        Json step = Json::object();
        PutReal(step, "frequency_hz", Real{entry.Frequency});
        // The reason is used only when the entry has no level; an infinite level gets its own from
        // PutReal.
        const Real level{entry.Level, NoReadingReason};
        PutReal(step, "level_db_spl", level);
        // The difference is computed only from a finite level, since an infinity or NaN has no
        // whole number to round to. Otherwise it is null with NoLevelReason, whichever way the
        // level failed.
        if (level.value && std::isfinite(*level.value))
          step["difference_db"] = LevelDifference(request.level, *level.value);
        else
          PutReal(step, "difference_db", Real{std::nullopt, NoLevelReason});
        steps.push_back(std::move(step));
      }
      object["steps"] = std::move(steps);
      PutCalibration(object, calibration);
      PrintJson(out, object);
      return;
    }
  }
}

// Returns the text instead of printing it, so that the caller can hand it on as a file's content.
std::string SpectrumCsv(const analysis::SignalArray& spectrum) {
  std::ostringstream text;
  text << "frequency_hz,level_db_spl\n";
  // HighestBin is included, so there are HighestBin + 1 rows after the heading, the first at 0 Hz.
  for (int i = 0; i <= analysis::HighestBin; ++i) {
    text << NumberText(i * analysis::BinWidthHz) << ','
         << NumberText(spectrum[static_cast<std::size_t>(i)]) << '\n';
  }
  return text.str();
}

}  // namespace measure
