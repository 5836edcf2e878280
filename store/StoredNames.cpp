/*
 * Gives outcomes their stored text, borrowing the reports' verdict words for Pass and Fail; a
 * value outside the enumerators gives an empty string.
 */
#include "store/StoredNames.h"

#include "station/ResultNames.h"

namespace store {

std::string OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Pass:
      return station::VerdictText(station::Verdict::Pass);
    case RunOutcome::Fail:
      return station::VerdictText(station::Verdict::Fail);
    case RunOutcome::Incomplete:
      return "INCOMPLETE";
  }
  return {};
}

}  // namespace store
