// A sweep mask made from the reports of known-good units: at each frequency the units' mean
// plus and minus k standard deviations, widened to a floor tolerance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "station/ReferenceCurve.h"

namespace station {

// The mask of the reports at `files` (each read within ReportLimits) as MakeMask makes it.
// Refused with a PlanError: a unit (its serial) that an earlier report gave already, so that one
// unit or one report given twice is never counted as two; and units whose levels give a curve
// that a plan cannot read (one beyond MostLevelDb, say), by the reader plans use.
ReferenceCurve MaskOfReports(const std::vector<std::string>& files,
                             const std::optional<std::string>& stepName, double k, double floorDb);

// At each frequency: the level the mean of the units' levels, the tolerance the larger of k
// times their sample standard deviation and floorDb. Needs at least two units.
ReferenceCurve MakeMask(const std::vector<std::vector<double>>& unitLevels, double k,
                        double floorDb);

// Fewer units give no standard deviation.
inline constexpr std::size_t FewestMaskUnits = 2;

}  // namespace station
