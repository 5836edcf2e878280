#include "station/ReportObserver.h"

namespace station {

void ReportObserver::RunStarted(const RunIdentity&) { text_.reset(); }

// Every report is of the whole run, its verdict included.
void ReportObserver::StepFinished(const StepResult&) {}

void ReportObserver::RunFinished(const RunResult& run) { text_ = render_(run); }

}  // namespace station
