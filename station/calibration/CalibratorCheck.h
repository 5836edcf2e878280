// The calibrator check of one microphone: the calibrator's tone found in several level spectra
// recorded with no tone playing, its level read in each, and the offset that makes the
// microphone read the calibrator's level, or the reason the check is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "station/Results.h"

namespace station {

inline constexpr int LeastCalibratorReadings = 3;
inline constexpr double DefaultCalibratorFrequencyHz = 1000.0;
// A microphone this far from the calibrator is broken, not uncalibrated.
inline constexpr double DefaultOffsetLimitDb = 3.0;
// Readings that spread more than this do not repeat: the calibrator or its seating is at fault.
inline constexpr double CalibratorSpreadLimitDb = 0.1;
// The pairs a recording holds, as the device records them for the test module.
inline constexpr std::int32_t StandardRecordingPairs = 4095;

// The calibrator's tone is sought this many bins either side of its frequency's bin (11.7 Hz:
// more than the 1 % a calibrator's frequency may be off at 1000 Hz).
inline constexpr int CalibratorSearchBins = 4;
// A tone: a bin that is the highest of its neighbours and stands at least this far above the
// median level of the bins around it (CalibratorSurroundBins either side, leaving out the
// tone's own band). A calibrator stands about 40 dB above the leakage of its own window around
// it; noise alone came no nearer than 12 dB in 600 searches on the simulated bench.
inline constexpr double CalibratorProminenceDb = 20.0;
inline constexpr int CalibratorSurroundBins = 128;
// The tone's level is the power of the bins this many either side of its peak: nearly all of
// it in the test module's half-filled window, which the reading makes up for exactly.
inline constexpr int CalibratorBandHalfWidth = 32;

struct CalibratorCheckSettings {
  std::int32_t microphone = 1;
  double referenceLevelDb = 0.0;  // the calibrator's level, dB SPL
  double frequencyHz = DefaultCalibratorFrequencyHz;
  double offsetLimitDb = DefaultOffsetLimitDb;
  std::string calibratorSerial;
  std::string operatorName;
  std::string station;
  std::string checkedAtUtc;  // ISO 8601, UTC
  // The pairs each recording held; the window's share of a tone's power depends on it.
  std::int32_t recordingPairs = StandardRecordingPairs;
};

enum class CalibrationRefusal { NoTone, Spread, Offset };

struct CalibratorCheck {
  // Everything but the id, which the store gives; `passed` is true when nothing is refused.
  // A refused check's record holds no offset.
  CalibrationRecord record;
  double meanReadingDb = 0.0;
  double spreadDb = 0.0;  // the highest reading minus the lowest
  // What refuses it; the record says why, for the person at the bench.
  std::optional<CalibrationRefusal> refusal;
};

// Checks the calibrator in `spectra`, each a level spectrum of bins 0 to analysis::HighestBin
// (or more) in dB SPL of one recording. Readings are kept in the record only when every
// spectrum holds the tone. Throws std::invalid_argument for fewer than
// LeastCalibratorReadings spectra, a spectrum too short, a microphone other than 1 or 2, a
// frequency whose search reaches beyond the spectrum, or a level or limit that is not finite
// (a limit also not above 0).
CalibratorCheck CheckCalibrator(std::span<const std::vector<double>> spectra,
                                const CalibratorCheckSettings& settings);

}  // namespace station
