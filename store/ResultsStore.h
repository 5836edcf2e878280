// The results store: every run of a station as it goes, every calibrator check, and the queries
// that find them again. One interface for both engines (an SQLite file, a PostgreSQL server); the
// code above it never knows which. A run is written as it goes and never rewritten: its row at the
// start, each step in one transaction as it ends, its end once. All calls throw StoreFailure.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "station/Results.h"
#include "store/Interruption.h"
#include "store/Schema.h"
#include "store/StoreLocation.h"

namespace store {

class SqlConnection;
struct DurationCount;
struct LineTallies;
struct MeasuredPoint;
struct PointValue;
struct PointWindow;
struct SerialPage;
struct WindowValues;

using RunId = std::int64_t;

// A check dated up to this far after the clock that reads it is taken as made now: the clocks of
// a line's stations differ by seconds, not minutes. One dated later is from the future: a clock
// was wrong, and its age cannot be known.
inline constexpr std::chrono::seconds CheckClockSkew = std::chrono::minutes(5);

// A run's result as the store reads it: a run without a verdict, ended or not, is incomplete.
enum class RunOutcome { Pass, Fail, Incomplete };

// Which runs a query reads; an absent field does not filter. Times are ISO 8601 UTC texts as the
// runs record them (see ParseFilterTime); a run's start is compared.
struct RunFilter {
  std::optional<std::string> serial = std::nullopt;
  std::optional<std::string> plan = std::nullopt;  // the plan's name
  std::optional<std::string> station = std::nullopt;
  std::optional<RunOutcome> outcome = std::nullopt;
  std::optional<std::string> startsAtOrAfter = std::nullopt;
  std::optional<std::string> startsAtOrBefore = std::nullopt;
};

// A page of a list of runs: the `limit` latest runs by start (then number) that stand before the
// run `before` in that order, or the latest of all; a page ends where the next begins.
struct RunPage {
  std::optional<RunId> before = std::nullopt;
  std::int64_t limit = 0;
};

// One run in a list, with its whole identity but its calibrations and corrections.
struct RunSummary {
  RunId id = 0;
  station::RunIdentity identity;
  RunOutcome outcome = RunOutcome::Incomplete;
  std::int32_t stepCount = 0;
};

struct StoredRun {
  RunSummary summary;
  station::RunResult result;
};

// One point with its step and its run, as an export writes it: no row needs another.
struct PointRow {
  RunSummary run;
  std::int32_t stepIndex = 0;
  std::string stepName;
  station::StepKind stepKind = station::StepKind::Tone;
  station::Verdict stepVerdict = station::Verdict::Pass;
  std::int32_t pointIndex = 0;  // from 1, in the step's order
  station::PointResult point;
};

enum class StoreAccess {
  // The store's owner (`quorva-measure store init`): creates the schema or migrates an older one.
  Init,
  // A run or a check: an SQLite file is created or migrated as needed (its user owns it); a
  // PostgreSQL store must hold the current schema, which only its owner creates.
  Write,
  Read,  // the queries: the store must exist and hold the current schema
};

class ResultsStore {
 public:
  // Opens the store at a location (a file path or a PostgreSQL location), creating or migrating
  // its schema as `access` allows; refuses a store that holds objects its schema does not make.
  // Read opens it read-only. Every wait on the store ends once `interrupted` says so.
  static std::unique_ptr<ResultsStore> Open(const std::string& location, StoreAccess access,
                                            InterruptionCheck interrupted = {});
  ResultsStore(StoreLocation location, std::unique_ptr<SqlConnection> connection,
               SchemaVersions versions);
  ResultsStore(const ResultsStore&) = delete;
  ResultsStore& operator=(const ResultsStore&) = delete;
  ~ResultsStore();

  // The location with its password masked.
  const std::string& Name() const { return location_.masked; }
  // The schema version the store held when opened (0: none, it was created) and holds now.
  const SchemaVersions& Versions() const { return versions_; }

  // The run's row, committed, before its first step: the run reads as incomplete until it ends.
  // Its calibrations must be checks of this store. Its plan's text is kept once per SHA-256:
  // refused when the store keeps another text under the same SHA-256.
  RunId BeginRun(const station::RunIdentity& identity);
  // One finished step with its points and spectrum, in one transaction; a tone's spectrum is kept
  // as the recording it was computed from where that recomputes it bit for bit
  // (store/StoredSpectrum.h). Refused once the run has ended.
  void AddStep(RunId run, const station::StepResult& step);
  // The run's end, once, with the station's day sums it brings (store/DaySums.h); an absent
  // verdict keeps it incomplete.
  void EndRun(RunId run, const std::string& endUtc, std::optional<station::Verdict> verdict);

  // A calibrator check; returns its id.
  std::int64_t AddCalibration(const station::CalibrationRecord& record);
  // Every check, oldest first.
  std::vector<station::CalibrationRecord> Calibrations();
  // The latest check of the microphone that passed, if any, whatever its time.
  std::optional<station::CalibrationRecord> LatestPassingCheck(std::int32_t microphone);
  // The latest that passed and is not from the future at `now` (CheckClockSkew): the one a
  // measurement applies.
  std::optional<station::CalibrationRecord> LatestPassingCheck(std::int32_t microphone,
                                                               std::chrono::sys_seconds now);

  // The runs the filter admits, by start.
  std::vector<RunSummary> ListRuns(const RunFilter& filter);
  // One page of them, by start: each page reads only its own runs, however many the store holds.
  std::vector<RunSummary> ListRuns(const RunFilter& filter, const RunPage& page);
  // The run with its steps' spectra, each the measured levels bit for bit: one kept as its
  // recording that does not recompute to them is refused.
  std::optional<StoredRun> FindRun(RunId run);
  // Every point of the runs the filter admits, by run, step and point.
  std::vector<PointRow> ExportPoints(const RunFilter& filter);
  // What the line's statistics of the runs the filter admits are computed from
  // (store/LineTallies.h).
  LineTallies LineTalliesOf(const RunFilter& filter);
  // The same of one point alone: its sums at every station, no yields or failures.
  LineTallies PointTalliesOf(const MeasuredPoint& point);
  // The points the runs measured, and one point's values over a window of its runs, for the
  // line's pages (store/PageQueries.h).
  std::vector<MeasuredPoint> MeasuredPoints();
  WindowValues PointValuesOf(const MeasuredPoint& point, const PointWindow& window);
  // A page of the units' serials (store/PageQueries.h).
  std::vector<std::string> UnitSerials(const SerialPage& page);
  // Every ended run's duration, counted by station and seconds (store/DurationTallies.h).
  std::vector<DurationCount> RunDurations();

 private:
  StoreLocation location_;
  std::unique_ptr<SqlConnection> connection_;
  SchemaVersions versions_;
};

// A time for a filter: a date (YYYY-MM-DD) or a UTC time (YYYY-MM-DDTHH:MM:SSZ), as the comparable
// text the runs record. A date as the lower bound is its first second, as the upper bound its
// last. Empty when the text is neither.
enum class FilterBound { Lower, Upper };
std::optional<std::string> ParseFilterTime(const std::string& text, FilterBound bound);

}  // namespace store
