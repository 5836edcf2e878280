// What quorva-measure prints: the window's lines as text, or the numbers as CSV or JSON; and the
// level spectrum as a CSV file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/Sweep.h"
#include "measure/Arguments.h"
#include "measure/LevelCalibration.h"
#include "measure/ToneMeasurement.h"

namespace measure {

// Text: the distortion line, the summary line and the stimulus bin's readout, as the window
// shows them from top to bottom. CSV: a header and one row. JSON: one object on one line.
// In JSON a number that is not finite or has no value is null, and the member "<name>_reason"
// beside it says why; in CSV its cell is what NumberText gives, or empty when there is none.
// A stated calibration (see MeasurementCalibration) adds its lines after the window's (text), its
// columns after the others (CSV) or its members "calibration" and "correction" (JSON, null for
// none).
void PrintTone(std::ostream& out, const MeasureRequest& request, const ToneReading& reading,
               const MeasurementCalibration& calibration = {});

// Text: the heading and the rows of the window's results table for steps 1 to 11. CSV: a header
// and one row per step. JSON: one object on one line with the steps in order. A step without a
// level, or with one that is not finite, has no difference either: null in JSON as for the tone,
// empty cells in CSV when there is no level.
// A stated calibration is printed as for the tone; in CSV its columns are on every row.
void PrintSweep(std::ostream& out, const MeasureRequest& request,
                const std::vector<analysis::SweepEntry>& entries,
                const MeasurementCalibration& calibration = {});

// Bins 0 to HighestBin as CSV: the header frequency_hz,level_db_spl, then each bin's centre
// frequency and level.
std::string SpectrumCsv(const analysis::SignalArray& spectrum);

// The shortest text that reads back as exactly x.
std::string NumberText(double x);

}  // namespace measure
