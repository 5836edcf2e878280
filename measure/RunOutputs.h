// What a plan's run leaves: the record in the results store, the report on standard output and
// the report files, each an observer of the run, told its events in the order the "no stale
// verdict" rules need. The store keeps the run as it goes; at its end the store its verdict, then
// the device is closed, then (no signal having come) the report on standard output, and only when
// the store has kept the whole run the report files, written together. A run that ends without
// its verdict leaves what the store holds and no report under the files' names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "measure/DeviceSession.h"
#include "measure/FileChecks.h"
#include "measure/RunArguments.h"
#include "station/ReportObserver.h"
#include "station/RunObserver.h"
#include "store/StoreRunObserver.h"

namespace measure {

// The report files `request` asks for, in the order RunOutputs writes them.
std::vector<NamedFile> ReportFiles(const RunRequest& request);

// How a run ends when something after its verdict failed: its exit code and message.
struct RunOutputFailure {
  int exitCode = 0;
  std::string message;
};

class RunOutputs final : public station::RunObserver {
 public:
  // `files` are the outputs of ReportFiles(request), checked; `device` is closed when the run
  // ends, before any report.
  RunOutputs(const RunRequest& request, store::StoreRunObserver& store, DeviceSession& device,
             const CommandOutputs& files);

  void RunStarted(const station::RunIdentity& identity) override;
  void StepFinished(const station::StepResult& step) override;
  // Throws Interrupted after a signal, FileRefused when a report file cannot be written.
  void RunFinished(const station::RunResult& run) override;

  // After the run's end: why it has no report files (standard output that cannot be written, a
  // store that failed), if so.
  const std::optional<RunOutputFailure>& Failure() const { return failure_; }

 private:
  // The observers told every event, the store first.
  std::vector<station::RunObserver*> Observers();

  store::StoreRunObserver& store_;
  DeviceSession& device_;
  const CommandOutputs& files_;
  station::ReportObserver standardOutput_;
  std::vector<station::ReportObserver> reportFiles_;  // in the order of ReportFiles
  std::optional<RunOutputFailure> failure_;
};

}  // namespace measure
