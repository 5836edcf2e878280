// A plan step's kind and what goes with it, found from the kinds of StepSettings themselves: a
// kind added there is known here with nothing more to write.
#pragma once

#include <string_view>
#include <vector>

#include "station/Plan.h"

namespace station {

StepKind KindOf(const PlanStep& step);

// The names a plan's "type" gives the kinds (ResultNames.h), in StepSettings' order.
std::vector<std::string_view> StepTypeNames();

// The settings of the kind `kind`, as their defaults: what a step's reading fills in.
StepSettings SettingsOfKind(StepKind kind);

// What the reports show of a step of `kind` beside its points.
StepKindReports ReportsOf(StepKind kind);

}  // namespace station
