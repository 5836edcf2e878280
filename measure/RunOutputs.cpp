#include "measure/RunOutputs.h"

#include <iostream>
#include <string_view>

#include "measure/ExitCodes.h"
#include "measure/Interrupt.h"
#include "station/HtmlReport.h"
#include "station/JsonReport.h"
#include "station/JunitReport.h"
#include "station/TextReport.h"

namespace measure {

namespace {

// A report file a run may write: the option that names it, its role in messages, its report.
struct ReportFileKind {
  std::optional<std::string> RunRequest::*option;
  std::string_view role;
  station::ReportObserver::Render render;
};

constexpr ReportFileKind ReportFileKinds[] = {
    {&RunRequest::junitFile, "JUnit file", station::JunitXml},
    {&RunRequest::reportFile, "HTML report", station::HtmlPage},
};

// The JSON report on standard output: one line.
std::string JsonLine(const station::RunResult& run) { return station::RunReportText(run) + "\n"; }

}  // namespace

std::vector<NamedFile> ReportFiles(const RunRequest& request) {
  std::vector<NamedFile> files;
  for (const ReportFileKind& kind : ReportFileKinds)
    if (const std::optional<std::string>& file = request.*kind.option)
      files.push_back({*file, kind.role});
  return files;
}

RunOutputs::RunOutputs(const RunRequest& request, store::StoreRunObserver& store,
                       DeviceSession& device, const CommandOutputs& files)
    : store_(store),
      device_(device),
      files_(files),
      standardOutput_(request.format == OutputFormat::Json ? JsonLine : station::TextReport) {
  for (const ReportFileKind& kind : ReportFileKinds)
    if (request.*kind.option) reportFiles_.emplace_back(kind.render);
}

std::vector<station::RunObserver*> RunOutputs::Observers() {
  std::vector<station::RunObserver*> observers{&store_, &standardOutput_};
  for (station::ReportObserver& report : reportFiles_) observers.push_back(&report);
  return observers;
}

void RunOutputs::RunStarted(const station::RunIdentity& identity) {
  failure_.reset();
  for (station::RunObserver* observer : Observers()) observer->RunStarted(identity);
}

void RunOutputs::StepFinished(const station::StepResult& step) {
  for (station::RunObserver* observer : Observers()) observer->StepFinished(step);
}

void RunOutputs::RunFinished(const station::RunResult& run) {
  store_.RunFinished(run);
  device_.Close();
  // No report after a signal, as after a measurement's.
  StopIfInterrupted();
  // Standard output first: a report file that cannot be written does not lose the result.
  standardOutput_.RunFinished(run);
  std::cout << *standardOutput_.Text();
  std::cout.flush();
  if (!std::cout) {
    failure_ = RunOutputFailure{ExitDeviceFailure, "the report cannot be written"};
    return;
  }
  // A run the store did not keep has no files: they would say it passed where no record of it
  // is.
  if (store_.Failure()) {
    failure_ = RunOutputFailure{ExitStoreFailure, *store_.Failure()};
    return;
  }
  std::vector<std::string> texts;
  for (station::ReportObserver& report : reportFiles_) {
    report.RunFinished(run);
    texts.push_back(*report.Text());
  }
  files_.Write(texts);
}

}  // namespace measure
