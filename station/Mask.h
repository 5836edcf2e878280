// A sweep mask made from the reports of known-good units: at each frequency the units' mean
// plus and minus k standard deviations, widened to a floor tolerance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/JsonSource.h"
#include "station/ReferenceCurve.h"

namespace station {

// The means at the eleven sweep frequencies of the sweep step of a JSON run report: the step
// named `stepName`, or the report's only sweep. Throws PlanError naming the report's file and
// position: not a run report, a failing unit, no such sweep, or several without a name.
std::vector<double> SweepLevelsOfReport(const JsonSource& report,
                                        const std::optional<std::string>& stepName);

// At each frequency: the level the mean of the units' levels, the tolerance the larger of k
// times their sample standard deviation and floorDb. Needs at least two units.
ReferenceCurve MakeMask(const std::vector<std::vector<double>>& unitLevels, double k,
                        double floorDb);

// Fewer units give no standard deviation.
inline constexpr std::size_t FewestMaskUnits = 2;

}  // namespace station
