// The result of a production test run, as the station computes it, the reports print it and the
// results store keeps it: one model for all of them, so that a report and the store's rows agree
// field for field. Plain values only; no device, no engine, no output format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace station {

// PASS or FAIL of a point, a step or a run. A run that did not reach its end (killed, the power
// or the store's connection lost) has no verdict: the store reads it as incomplete, never as a
// pass.
enum class Verdict { Pass, Fail };

// What one point measures, and so its unit.
enum class Quantity {
  LevelDbSpl,          // a level at a frequency's bin, dB SPL
  MaximumFrequencyHz,  // the frequency of the spectral maximum, Hz
  DistortionPercent,   // THD or TDC, %
  LevelDifferenceDb,   // a balance: the difference of two levels, dB
};

// Limits of one point; an absent side does not limit.
struct Limits {
  std::optional<double> lower;
  std::optional<double> upper;
};

// The statistics of a point measured `count` times (count 1: standard deviation and spread 0).
struct RepeatStatistics {
  std::int32_t count = 1;
  double mean = 0.0;
  double standardDeviation = 0.0;  // the sample standard deviation (n - 1), 0 for one reading
  double spread = 0.0;             // the largest reading minus the smallest
};

// One measured point of a step, with its limits and how far inside them it lies.
struct PointResult {
  Quantity quantity = Quantity::LevelDbSpl;
  // The frequency the point belongs to: the tone's, a sweep step's or a balance's.
  double frequencyHz = 0.0;
  // The readings of each repeat, in order; the measured value is their mean. A reading that is
  // not finite (a distortion where the spectrum holds no harmonic) stays as it is: its margin is
  // absent, and its point fails when it has a limit (a point without one is only reported).
  std::vector<double> readings;
  RepeatStatistics statistics;
  Limits limits;
  // The limit on the standard deviation of the readings, when the plan sets one.
  std::optional<double> standardDeviationLimit;
  // The distance to the nearest limit, in the point's unit: positive inside, negative outside;
  // absent when the point has no limit or its value is not finite.
  std::optional<double> margin;
  Verdict verdict = Verdict::Pass;
};

// Each kind is a file of station/steps/ and a name of ResultNames.h.
enum class StepKind { Tone, Sweep, Balance };

// What the reports show of a kind's step beside its points.
struct StepKindReports {
  bool spectrum = false;   // its last recording's spectrum (the JSON report's spectrum_db_spl)
  bool levelPlot = false;  // its levels plotted on their limits over frequency (the HTML page)
};

// What a tone step's spectrum is computed from (station/RecordedSpectrum.h), so that the results
// store can keep it in place of the levels: the analysed microphone's words of the step's last
// recording, one per pair as the device delivered them, the calibrator check's offset added to its
// levels and the text of the correction curve's file applied after it. No words: the measurement
// did not hand them over, and the levels are kept.
struct SpectrumRecording {
  std::vector<std::int32_t> words;
  std::optional<double> offsetDb;
  std::optional<std::string> correctionText;
};

// One step of a run: its settings as the plan gave them (the plan's JSON object of the step,
// written compactly), its points and its verdict.
struct StepResult {
  std::int32_t index = 0;  // from 1, in the plan's order
  std::string name;
  StepKind kind = StepKind::Tone;
  std::string settingsJson;
  std::vector<PointResult> points;
  // A tone step's level spectrum of its last recording, bins 0 to 4096 in dB SPL, so that a
  // failing unit can be looked at again; empty for the other steps.
  std::vector<double> spectrum;
  // What `spectrum` was computed from, for the store to keep; a run read back has its levels.
  SpectrumRecording recording;
  Verdict verdict = Verdict::Pass;
  // How long the step took to measure and judge, in seconds.
  double seconds = 0.0;
};

// A step of the plan that a run stopped at a failing step (--stop-on-fail) never measured.
struct StepNotRun {
  std::int32_t index = 0;  // from 1, in the plan's order
  std::string name;
  StepKind kind = StepKind::Tone;
};

// A calibrator check's record, as the store keeps it and a run names it.
struct CalibrationRecord {
  std::int64_t id = 0;  // given by the store
  std::int32_t microphone = 1;
  std::string checkedAtUtc;  // ISO 8601, UTC
  double referenceLevelDb = 0.0;
  double frequencyHz = 0.0;
  std::vector<double> readings;
  // Reference minus the mean reading: the offset a measurement applies. A passing check has
  // one; a refused check none, whatever its readings.
  std::optional<double> offsetDb;
  std::string calibratorSerial;
  std::string operatorName;
  std::string station;
  bool passed = false;
  std::string refusal;  // why a refused check is refused; empty when it passes
};

// A correction curve a run applied to one microphone's levels.
struct CorrectionUse {
  std::int32_t microphone = 1;
  std::string fileName;
  std::string sha256;
};

// Who, where, when and with what a run measured.
struct RunIdentity {
  std::string serial;
  std::string operatorName;
  std::string station;
  std::string startUtc;  // ISO 8601, UTC, e.g. 2026-12-20T13:25:31Z
  std::string endUtc;    // empty until the run ends
  std::string planName;
  std::string planFile;
  std::string planSha256;
  std::string planText;
  std::string softwareVersion;                  // quorva-measure's
  std::string deviceLibraryVersion;             // QV_DLLVer's text, empty when it gives none
  std::vector<CalibrationRecord> calibrations;  // the checks whose offsets were applied
  std::vector<CorrectionUse> corrections;
};

struct RunResult {
  RunIdentity identity;
  std::vector<StepResult> steps;
  // The steps after the one a run stopped at, in the plan's order; empty for a run to the end.
  std::vector<StepNotRun> notRun;
  // Absent while the run goes on and when it ended before its last step was judged.
  std::optional<Verdict> verdict;
};

}  // namespace station
