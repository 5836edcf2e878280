/*
 * Words a point's figures for the reports. FailureText joins up to three parts, the mean against
 * its limits, the margin and the standard deviation, and passes every number through FigureText so
 * that they share one format.
 */
#include "station/PointText.h"

#include <cmath>

#include "conversions/Conversions.h"

namespace station {

namespace {

constexpr int FigureDecimals = 2;

}  // namespace

std::string FigureText(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "-";
  return conversions::FormatFixed(*value, FigureDecimals);
}

std::string FailureText(const PointResult& point) {
  const std::string unit = QuantityUnit(point.quantity);
  const double mean = point.statistics.mean;
  std::string why;
  // Tested first: comparisons with NaN are false, so the limit branches would give no reason.
  if (!std::isfinite(mean)) {
    why = "no value";
  } else if (point.limits.lower && mean < *point.limits.lower) {
    why = FigureText(mean) + " " + unit + " below the lower limit " +
          FigureText(point.limits.lower) + " " + unit;
  } else if (point.limits.upper && mean > *point.limits.upper) {
    why = FigureText(mean) + " " + unit + " above the upper limit " +
          FigureText(point.limits.upper) + " " + unit;
  }
  if (point.margin && *point.margin < 0.0) why += " (margin " + FigureText(point.margin) + ")";
  // Negated so that a NaN deviation also counts as over the limit; it prints as "-".
  if (point.standardDeviationLimit &&
      !(point.statistics.standardDeviation <= *point.standardDeviationLimit)) {
    // The separator appears only when the mean already gave a reason.
    why += (why.empty() ? "" : "; ") + std::string("standard deviation ") +
           FigureText(point.statistics.standardDeviation) + " " + unit + " above its limit " +
           FigureText(point.standardDeviationLimit) + " " + unit;
  }
  return std::string(QuantityName(point.quantity)) + " at " + FigureText(point.frequencyHz) +
         " Hz: " + why;
}

}  // namespace station
