// A microphone's frequency-response correction file, in the two-column text format microphone
// makers ship, read strictly; and the levels it corrects.
//
// Format: one point per line, the frequency in Hz (above 0, strictly increasing from line to
// line) and the correction in dB, as decimal numbers with blanks or tabs between and around
// them. A line starting with * or " is a comment; a comment (or a line of its own) reading
// `Sens Factor =<number>dB` (blanks around = allowed, anything after a comma ignored, as in
// `"Sens Factor =-0.7dB, SERNO: 1234"`) gives the microphone's sensitivity factor, at most once.
// Lines of blanks only are passed over; lines end with LF or CR LF; a UTF-8 byte order mark
// before the first line is passed over. Anything else is refused with its line number, and so
// is a file without a point, a correction beyond +/- MostCorrectionDb (no microphone's
// response is off by that much: such a value is a wrong column or unit) and a file larger than
// MostCorrectionFileBytes (refused before it is read whole).
//
// The correction is added to a level: a curve of -1.5 dB at 8000 Hz lowers a reading at
// 8000 Hz by 1.5 dB. The sensitivity factor is read and kept, not applied: the microphone's
// absolute sensitivity is what the calibrator check measures, and applying both would count it
// twice.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace station {

inline constexpr double MostCorrectionDb = 40.0;
inline constexpr std::size_t MostCorrectionFileBytes = 1024 * 1024;

struct CorrectionPoint {
  double frequencyHz = 0.0;
  double correctionDb = 0.0;
};

struct CorrectionCurve {
  std::string fileName;
  std::vector<CorrectionPoint> points;  // at least one, frequencies strictly increasing
  std::optional<double> sensitivityFactorDb;
  std::string sha256;  // of the file's bytes, 64 lowercase hexadecimal digits
  std::string text;    // the file's bytes, as read: what the results store keeps of the curve
};

// A file that cannot be read or is not a correction file; `line` is the offending line's
// number from 1, or 0 when the fault is the file's as a whole.
class CorrectionFileError : public std::runtime_error {
 public:
  CorrectionFileError(const std::string& fileName, std::size_t line, const std::string& what);
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_;
};

// The curve in `text`, the contents of the file `fileName` (named in errors and kept).
CorrectionCurve ParseCorrectionCurve(std::string_view text, const std::string& fileName);

// Reads the regular file at `path` (a FIFO, a device or a folder in its place is refused, and
// never waited on) and parses it.
CorrectionCurve ReadCorrectionFile(const std::string& path);

// The correction at `frequencyHz`: linear in dB over the logarithm of the frequency between
// two points, the end point's correction beyond either end. Throws std::invalid_argument for a
// frequency that is not a finite number above 0.
double CorrectionAtDb(const CorrectionCurve& curve, double frequencyHz);

// The curve's correction as a measurement applies it: bin 0 lies below any curve's first point,
// where the curve is held flat.
std::function<double(double)> CurveCorrection(std::shared_ptr<const CorrectionCurve> curve);

// `levelDbSpl` measured at `frequencyHz`, corrected.
double CorrectedLevelDbSpl(const CorrectionCurve& curve, double frequencyHz, double levelDbSpl);

}  // namespace station
