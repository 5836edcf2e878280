// The texts the store keeps for the result model's enumerations, and back. These texts are part
// of the schema: they never change.
#pragma once

#include <optional>
#include <string>

#include "station/Results.h"
#include "store/ResultsStore.h"

namespace store {

std::string VerdictName(station::Verdict verdict);  // PASS, FAIL
std::optional<station::Verdict> VerdictFromName(const std::string& name);
std::string OutcomeName(RunOutcome outcome);       // PASS, FAIL, INCOMPLETE
std::string StepKindName(station::StepKind kind);  // tone, sweep, balance
std::optional<station::StepKind> StepKindFromName(const std::string& name);
std::string QuantityName(station::Quantity quantity);
std::optional<station::Quantity> QuantityFromName(const std::string& name);

}  // namespace store
