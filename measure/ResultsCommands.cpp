/*
 * Carries out the results store's commands: the arguments are parsed, the store is opened, one
 * query is made and its answer is printed to standard output. Tables for people are tab-separated
 * with three decimals and a dash for what is absent, while export and statistics are formatted
 * elsewhere. Hints go to standard error, so that redirected output holds results only. Failures
 * come back as exit codes: wrong arguments are caught around the parsing, store failures around
 * the work itself.
 */
#include "measure/ResultsCommands.h"

#include <chrono>
#include <iostream>
#include <map>
#include <optional>

#include "conversions/Conversions.h"
#include "lineview/LineStatistics.h"
#include "lineview/StatisticsText.h"
#include "measure/Arguments.h"
#if defined(QUORVA_LINE_VIEW)
#include "measure/DashboardCommand.h"
#endif
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"
#include "measure/ResultsArguments.h"
#include "station/CalibrationText.h"
#include "station/ResultNames.h"
#include "store/LineTallies.h"
#include "store/ResultsExport.h"
#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "store/StoredNames.h"

namespace measure {

namespace {

// Decimals of the values a person reads in `results show` and `calibrations list`; the export
// keeps every digit.
constexpr int ShownDecimals = 3;

std::string Shown(double value) { return conversions::FormatFixed(value, ShownDecimals); }

// A dash rather than nothing keeps a column filled, so rows stay readable when a limit or margin
// does not exist.
std::string Shown(const std::optional<double>& value) { return value ? Shown(*value) : "-"; }

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

void PrintRunList(std::ostream& out, const std::vector<store::RunSummary>& runs) {
  out << "run\tstart_utc\tend_utc\tserial\tstation\toperator\tplan\tsteps\tverdict\n";
  for (const store::RunSummary& run : runs) {
    const station::RunIdentity& id = run.identity;
    out << run.id << '\t' << id.startUtc << '\t' << OrDash(id.endUtc) << '\t' << id.serial << '\t'
        << OrDash(id.station) << '\t' << OrDash(id.operatorName) << '\t' << id.planName << '\t'
        << run.stepCount << '\t' << store::OutcomeName(run.outcome) << '\n';
  }
}

void PrintRun(std::ostream& out, const store::StoredRun& stored) {
  const station::RunIdentity& id = stored.result.identity;
  out << "run " << stored.summary.id << ": " << store::OutcomeName(stored.summary.outcome) << '\n'
      << "serial:          " << id.serial << '\n'
      << "operator:        " << OrDash(id.operatorName) << '\n'
      << "station:         " << OrDash(id.station) << '\n'
      << "start (UTC):     " << id.startUtc << '\n'
      << "end (UTC):       " << OrDash(id.endUtc) << '\n'
      << "plan:            " << id.planName << " (" << id.planFile << ", SHA-256 " << id.planSha256
      << ")\n"
      << "quorva-measure:  " << id.softwareVersion << '\n'
      << "device library:  " << OrDash(id.deviceLibraryVersion) << '\n';
  for (const station::CalibrationRecord& check : id.calibrations) {
    out << "calibration:     microphone " << check.microphone << ", check " << check.id << " of "
        << check.checkedAtUtc << ", offset " << Shown(check.offsetDb) << " dB\n";
  }
  for (const station::CorrectionUse& correction : id.corrections) {
    out << "correction:      microphone " << correction.microphone << ", " << correction.fileName
        << " (SHA-256 " << correction.sha256 << ")\n";
  }
  for (const station::StepResult& step : stored.result.steps) {
    out << "\nstep " << step.index << ": " << step.name << " (" << station::StepKindName(step.kind)
        << "): " << station::VerdictText(step.verdict) << '\n'
        << "  settings: " << step.settingsJson << '\n'
        << "  "
           "point\tquantity\tfrequency_hz\tvalue\tlower\tupper\tmargin\tcount\tstd_"
           "dev\tspread\tverdict\n";
    // Points are numbered from 1 again in each step.
    std::int32_t index = 0;
    for (const station::PointResult& point : step.points) {
      out << "  " << ++index << '\t' << station::QuantityName(point.quantity) << '\t'
          << Shown(point.frequencyHz) << '\t' << Shown(point.statistics.mean) << '\t'
          << Shown(point.limits.lower) << '\t' << Shown(point.limits.upper) << '\t'
          << Shown(point.margin) << '\t' << point.statistics.count << '\t'
          << Shown(point.statistics.standardDeviation) << '\t' << Shown(point.statistics.spread)
          << '\t' << station::VerdictText(point.verdict) << '\n';
    }
    // Only the number of levels is told; the spectrum itself is not printed here.
    if (!step.spectrum.empty()) out << "  spectrum: " << step.spectrum.size() << " levels kept\n";
  }
  if (stored.summary.outcome == store::RunOutcome::Incomplete) {
    out << "\nThe run did not reach its verdict: the steps above are those it finished.\n";
  }
}

void PrintCalibrations(std::ostream& out, store::ResultsStore& store) {
  out << "check\tmicrophone\tchecked_at_utc\treference_db\tfrequency_hz\tlevel_read_db"
         "\tspread_db\toffset_db\tpassed\tcalibrator\toperator\tstation\tin_use\treason\n";
  const std::vector<station::CalibrationRecord> checks = store.Calibrations();
  // Taken once, so that every microphone's check in use is judged at the same moment.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  // Remembers the answer per microphone, so the store is asked once for each: checks on
  // microphones 1, 1 and 2 cause two queries. An empty entry means that no passing check was
  // found; it equals no check's number, so none of that microphone's rows is marked as in use.
  std::map<std::int32_t, std::optional<std::int64_t>> inUse;
  for (const station::CalibrationRecord& check : checks) {
    if (inUse.count(check.microphone) == 0) {
      const auto latest = store.LatestPassingCheck(check.microphone, now);
      inUse[check.microphone] = latest ? std::optional(latest->id) : std::nullopt;
    }
  }
  for (const station::CalibrationRecord& check : checks) {
    // There may be no summary of the readings; level and spread then show as dashes.
    const std::optional<station::ReadingSummary> read = station::SummariseReadings(check.readings);
    out << check.id << '\t' << check.microphone << '\t' << check.checkedAtUtc << '\t'
        << Shown(check.referenceLevelDb) << '\t' << Shown(check.frequencyHz) << '\t'
        << Shown(read ? std::optional(read->levelDb) : std::nullopt) << '\t'
        << Shown(read ? std::optional(read->spreadDb) : std::nullopt) << '\t'
        << Shown(check.offsetDb) << '\t' << (check.passed ? "yes" : "no") << '\t'
        << OrDash(check.calibratorSerial) << '\t' << OrDash(check.operatorName) << '\t'
        << OrDash(check.station) << '\t' << (inUse[check.microphone] == check.id ? "in use" : "-")
        << '\t' << OrDash(check.refusal) << '\n';
  }
}

// Tells from the versions before and after opening what was done: 0 and 3 print "created", 2 and 3
// "migrated", 3 and 3 "already".
void PrintInit(std::ostream& out, const store::ResultsStore& store) {
  const store::SchemaVersions& versions = store.Versions();
  out << "the results store " << store.Name();
  if (versions.before == 0) {
    out << ": created at schema version " << versions.after << '\n';
  } else if (versions.before < versions.after) {
    out << ": migrated from schema version " << versions.before << " to " << versions.after << '\n';
  } else {
    out << " holds schema version " << versions.after << " already\n";
  }
}

int Run(const ResultsRequest& request) {
  // Only `store init` asks for the access that sets up the schema; the other commands open the
  // store for reading.
  const auto store = store::ResultsStore::Open(
      request.store,
      request.command == ResultsCommand::Init ? store::StoreAccess::Init : store::StoreAccess::Read,
      CaughtSignal);
  switch (request.command) {
    case ResultsCommand::Init:
      PrintInit(std::cout, *store);
      break;
    case ResultsCommand::List: {
      // One run more than the page tells whether a page before it exists.
      store::RunPage page = request.page;
      // Cannot overflow, as the parser admits at most 18 digits. With a limit of 100 the store is
      // asked for 101 runs.
      ++page.limit;
      std::vector<store::RunSummary> runs = store->ListRuns(request.filter, page);
      const bool more = static_cast<std::int64_t>(runs.size()) > request.page.limit;
      // Runs come oldest first, so the extra one is at the front. Once it is gone, the front is
      // the oldest run shown, which is the number --before needs below to continue without a gap
      // or a repeat.
      if (more) runs.erase(runs.begin());
      PrintRunList(std::cout, runs);
      if (more) {
        std::cerr << "runs before these: the same command with --before " << runs.front().id
                  << '\n';
      }
      break;
    }
    case ResultsCommand::Show: {
      const std::optional<store::StoredRun> run = store->FindRun(request.run);
      // Leaves before anything is printed, with the same exit code as a wrong command line.
      if (!run) {
        return Fail(ExitBadArguments, "the results store " + store->Name() + " holds no run " +
                                          std::to_string(request.run));
      }
      PrintRun(std::cout, *run);
      break;
    }
    case ResultsCommand::Export: {
      // The points are read in full before the first output, so a store that fails during the
      // query leaves no partial export behind.
      const std::vector<store::PointRow> points = store->ExportPoints(request.filter);
      std::cout << (request.format == ExportFormat::Csv ? store::PointsAsCsv(points)
                                                        : store::PointsAsJson(points));
      break;
    }
    case ResultsCommand::Stats: {
      const lineview::LineStatistics statistics =
          lineview::ComputeLineStatistics(store->LineTalliesOf(request.filter));
      std::cout << (request.statsFormat == StatsFormat::Text
                        ? lineview::StatisticsAsText(statistics)
                        : lineview::StatisticsAsJson(statistics));
      break;
    }
    case ResultsCommand::Calibrations:
      PrintCalibrations(std::cout, *store);
      break;
  }
  // Output may still be buffered; flushing first makes a full disk or closed pipe show in the
  // stream's state, which the next line turns into the exit code.
  std::cout.flush();
  return std::cout ? ExitMeasured : Fail(ExitDeviceFailure, "the results cannot be written");
}

}  // namespace

int RunResultsCommand(const std::vector<std::string>& arguments) {
#if defined(QUORVA_LINE_VIEW)
  // Has to come before the parsing, whose table has no row for the dashboard and would refuse it
  // as an unknown command.
  if (IsDashboardCommand(arguments)) return RunDashboardCommand(arguments);
#endif
  ResultsRequest request;
  try {
    request = ParseResultsCommandLine(arguments);
  } catch (const ArgumentError& error) {
    return WrongCommandLineEnding(error.what(), ResultsUsageText(), "");
  }
  if (request.help) return HelpEnding(ResultsHelpText());
  // A separate block from the parsing: a failure here belongs to the store, so it gets its own
  // exit code and no usage text.
  try {
    return Run(request);
  } catch (const store::StoreFailure& failure) {
    // A wait on the store that a signal ended ends as the signal does.
    return Ending(ExitStoreFailure, failure.what(), "");
  }
}

}  // namespace measure
