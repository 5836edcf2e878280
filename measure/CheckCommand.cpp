/*
 * Validates a measurement plan by loading it through the same readers a run needs and counting
 * what it would measure. The arguments become a CheckRequest, CheckPlan reads the plan and its
 * corrections, and a problem in either arrives as an exception that RunCheckCommand turns into an
 * exit code.
 */
#include "measure/CheckCommand.h"

#include <iostream>

#include "measure/AppliedCalibration.h"
#include "measure/Ending.h"
#include "measure/ExitCodes.h"
#include "measure/PlanRanges.h"
#include "measure/RunArguments.h"
#include "station/PlanReader.h"

namespace measure {

namespace {

constexpr const char* CheckCommandName = "check";

// The "good" line is reached only if neither reader throws. A plan of one step with 31 points ends
// in "good: 1 step, 31 points".
int CheckPlan(const CheckRequest& request) {
  const station::Plan plan = station::ReadPlan(request.planFile, PlanRanges());
  // Called for its checks alone: the corrections it returns are not needed, but a bad file throws
  // CalibrationFailure.
  PlanCorrections(plan, request.corrections);
  std::size_t points = 0;
  for (const station::PlanStep& step : plan.steps) points += station::StepPoints(plan, step);
  std::cout << request.planFile << ": good: " << plan.steps.size()
            << (plan.steps.size() == 1 ? " step, " : " steps, ") << points
            << (points == 1 ? " point" : " points") << '\n';
  std::cout.flush();
  if (!std::cout) return Ending(ExitDeviceFailure, "the result cannot be written", "");
  return Ending(ExitMeasured, {}, "");
}

}  // namespace

bool IsCheckCommand(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == CheckCommandName;
}

int RunCheckCommand(const std::vector<std::string>& arguments) {
  try {
    bool help = false;
    const CheckRequest request = ParseCheckArguments(arguments, help);
    if (help) return HelpEnding(RunHelpText());
    return CheckPlan(request);
  } catch (const ArgumentError& error) {
    // The last argument is empty in all these endings because no device was opened.
    return WrongCommandLineEnding(error.what(), RunUsageText(), "");
  } catch (const station::PlanError& error) {
    return Ending(ExitBadArguments, error.what(), "");
  } catch (const station::PlanFileError& error) {
    return Ending(ExitDeviceFailure, error.what(), "");
  } catch (const CalibrationFailure& failure) {
    return Ending(failure.ExitCode(), failure.what(), "");
  }
}

}  // namespace measure
