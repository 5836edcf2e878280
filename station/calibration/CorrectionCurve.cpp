/*
 * Turns the text of a correction file into a checked curve and reads corrections off it.
 * ReadCorrectionFile fetches the bytes and hands them to ParseCorrectionCurve, which digests and
 * keeps them untouched, then walks them line by line through the small text helpers and throws
 * CorrectionFileError at the first fault. The parse establishes what the lookups lean on: at least
 * one point, and frequencies above 0 that strictly increase. CorrectionAtDb searches and
 * interpolates on that basis; CurveCorrection and CorrectedLevelDbSpl wrap it.
 */
#include "station/calibration/CorrectionCurve.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/RegularFile.h"
#include "station/calibration/FileDigest.h"

namespace station {
namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view CommentMarks = "*\"";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view SensitivityName = "sens factor";
constexpr std::string_view DecibelUnit = "db";
constexpr std::size_t Kibibyte = 1024;

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  // Some character is not a blank here, so the last one is found too and the length is at least 1.
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Folds ASCII letters by hand, so the result does not depend on the locale. The size is compared
// first because std::equal reads as many characters of the text as the prefix has.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(a) == lower(b);
  });
}

// A whole decimal number, finite, with an optional sign; nothing otherwise.
std::optional<double> ParseNumber(std::string_view text) {
  // std::from_chars takes a minus but no plus, so one plus is dropped here. "+-3" keeps its plus
  // and fails, where dropping it would read -3.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Stopping short of the end refuses "1.5dB" and "1,5"; the finite test refuses "inf" and "nan",
  // which std::from_chars reads as numbers.
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The number of a sensitivity line's text (a comment's without its marks), which starts with
// the sensitivity's name: "=<number>dB", then nothing or a comma and anything.
std::optional<double> ParseSensitivity(std::string_view body) {
  // The caller has matched the name already; on a shorter body this substr would throw
  // std::out_of_range.
  body = TrimBlanks(body.substr(SensitivityName.size()));
  if (body.empty() || body.front() != '=') return std::nullopt;
  // The comma's tail goes before the unit is looked for: "=-0.7dB, SERNO: 1234" becomes "=-0.7dB",
  // then "-0.7dB", and "-0.7" is parsed. Without a comma the whole body stays.
  body = body.substr(0, body.find(','));
  body = TrimBlanks(body.substr(1));
  // The min keeps the subtraction from wrapping around when fewer than two characters are left.
  if (!StartsWithNoCase(body.substr(body.size() - std::min(body.size(), DecibelUnit.size())),
                        DecibelUnit))
    return std::nullopt;
  return ParseNumber(TrimBlanks(body.substr(0, body.size() - DecibelUnit.size())));
}

// The number's shortest text that reads back as it: bounded, whatever the file wrote.
std::string NumberText(double x) {
  // A double's shortest text takes at most 24 characters, so the conversion cannot run out of room
  // and its error code is not looked at.
  constexpr std::size_t Capacity = 32;
  std::array<char, Capacity> text{};
  const std::to_chars_result result = std::to_chars(text.data(), text.data() + text.size(), x);
  return std::string(text.data(), result.ptr);
}

}  // namespace

CorrectionFileError::CorrectionFileError(const std::string& fileName, std::size_t line,
                                         const std::string& what)
    : std::runtime_error("'" + fileName + "'" + (line > 0 ? " line " + std::to_string(line) : "") +
                         ": " + what),
      line_(line) {}

CorrectionCurve ParseCorrectionCurve(std::string_view text, const std::string& fileName) {
  CorrectionCurve curve;
  curve.fileName = fileName;
  // Digest and text are taken before the byte order mark is skipped, so both cover exactly the
  // same bytes.
  curve.sha256 = Sha256HexOf(text);
  curve.text = std::string(text);
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline uses up the rest; npos + 1 would wrap to 0, remove nothing and
    // loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The CR is not among Blanks, so it has to go before trimming; otherwise an empty CR LF line
    // would be refused as a bad point.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty()) continue;

    std::string_view body = line;
    const bool comment = CommentMarks.find(line.front()) != std::string_view::npos;
    if (comment) {
      body = TrimBlanks(line.substr(1));
      // Only a comment opened by a quote loses a closing one, so that a quoted sensitivity line
      // still ends in its unit.
      if (line.front() == '"' && body.ends_with('"')) body.remove_suffix(1);
    }
    // Tested before comments are skipped, so a comment that starts with the name but is malformed
    // is an error, not ignored.
    if (StartsWithNoCase(body, SensitivityName)) {
      const std::optional<double> factor = ParseSensitivity(body);
      if (!factor)
        throw CorrectionFileError(fileName, lineNumber,
                                  "a sensitivity line reads Sens Factor =<number>dB");
      if (curve.sensitivityFactorDb)
        throw CorrectionFileError(fileName, lineNumber, "a second sensitivity line");
      curve.sensitivityFactorDb = factor;
      continue;
    }
    if (comment) continue;

    // The line is trimmed, so a blank found here has text on both sides. A third column stays in
    // the correction's text ("-1.5 0") and makes it fail to parse.
    const std::size_t gap = line.find_first_of(Blanks);
    const std::optional<double> frequency =
        gap == std::string_view::npos ? std::nullopt : ParseNumber(line.substr(0, gap));
    const std::optional<double> correction =
        gap == std::string_view::npos ? std::nullopt : ParseNumber(TrimBlanks(line.substr(gap)));
    if (!frequency || !correction)
      throw CorrectionFileError(fileName, lineNumber,
                                "not a frequency in Hz and a correction in dB");
    if (*frequency <= 0.0)
      throw CorrectionFileError(fileName, lineNumber, "a frequency is above 0 Hz");
    if (std::abs(*correction) > MostCorrectionDb)
      throw CorrectionFileError(fileName, lineNumber,
                                "the correction " + NumberText(*correction) + " dB lies outside " +
                                    NumberText(-MostCorrectionDb) + " to " +
                                    NumberText(MostCorrectionDb) + " dB");
    // CorrectionAtDb's binary search needs the points in order, and a repeated frequency would
    // have two corrections.
    if (!curve.points.empty() && *frequency <= curve.points.back().frequencyHz)
      throw CorrectionFileError(fileName, lineNumber,
                                "the frequency is not above the previous point's");
    curve.points.push_back({.frequencyHz = *frequency, .correctionDb = *correction});
  }
  if (curve.points.empty())
    throw CorrectionFileError(fileName, 0, "no frequency and correction in the file");
  return curve;
}

CorrectionCurve ReadCorrectionFile(const std::string& path) {
  const platform::FileText contents = platform::ReadRegularFile(path, MostCorrectionFileBytes);
  if (contents.tooLarge)
    throw CorrectionFileError(
        path, 0,
        "the file is larger than " + std::to_string(MostCorrectionFileBytes / Kibibyte) + " KiB");
  if (!contents.text) throw CorrectionFileError(path, 0, platform::WhyNotRead(contents.check));
  return ParseCorrectionCurve(*contents.text, path);
}

double CorrectionAtDb(const CorrectionCurve& curve, double frequencyHz) {
  if (!std::isfinite(frequencyHz) || frequencyHz <= 0.0)
    throw std::invalid_argument("a correction is read at a frequency above 0 Hz");
  const std::vector<CorrectionPoint>& points = curve.points;
  if (points.empty()) throw std::invalid_argument("a correction curve without a point");
  // Besides holding the ends flat, these two returns ensure that the search below finds a point
  // that is neither the first nor past the last, so both neighbours exist. A curve of one point
  // always returns here.
  if (frequencyHz <= points.front().frequencyHz) return points.front().correctionDb;
  if (frequencyHz >= points.back().frequencyHz) return points.back().correctionDb;
  const auto above = std::upper_bound(
      points.begin(), points.end(), frequencyHz,
      [](double f, const CorrectionPoint& point) { return f < point.frequencyHz; });
  const CorrectionPoint& high = *above;
  const CorrectionPoint& low = *(above - 1);
  // Between 0 dB at 1000 Hz and -2 dB at 4000 Hz, 2000 Hz gives log 2 / log 4 = 0.5, hence -1 dB.
  const double fraction =
      std::log(frequencyHz / low.frequencyHz) / std::log(high.frequencyHz / low.frequencyHz);
  return low.correctionDb + fraction * (high.correctionDb - low.correctionDb);
}

// The returned function shares ownership of the curve, so it may outlive the caller's pointer. The
// curve must not be null and must hold a point.
std::function<double(double)> CurveCorrection(std::shared_ptr<const CorrectionCurve> curve) {
  return [curve = std::move(curve)](double frequencyHz) {
    return frequencyHz > 0.0 ? CorrectionAtDb(*curve, frequencyHz)
                             : curve->points.front().correctionDb;
  };
}

double CorrectedLevelDbSpl(const CorrectionCurve& curve, double frequencyHz, double levelDbSpl) {
  return levelDbSpl + CorrectionAtDb(curve, frequencyHz);
}

}  // namespace station
