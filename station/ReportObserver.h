// One report of a run, made from the run's events as the results store's record is: the text,
// JSON, JUnit or HTML report, rendered when the run has its verdict. A run that ends without one
// (a signal, a failed recording) never tells RunFinished, and so has no report: none of an
// earlier run, none in part.
#pragma once

#include <optional>
#include <string>

#include "station/RunObserver.h"

namespace station {

class ReportObserver final : public RunObserver {
 public:
  // The report of a finished run: TextReport, RunReportText, JunitXml or HtmlPage.
  using Render = std::string (*)(const RunResult& run);

  explicit ReportObserver(Render render) : render_(render) {}

  // Forgets an earlier run's report.
  void RunStarted(const RunIdentity& identity) override;
  void StepFinished(const StepResult& step) override;
  void RunFinished(const RunResult& run) override;

  // The report, once the run has its verdict.
  const std::optional<std::string>& Text() const { return text_; }

 private:
  Render render_;
  std::optional<std::string> text_;
};

}  // namespace station
