// A build without the results store and the calibration logic (the Windows cross-build)
// measures uncalibrated and refuses to be asked otherwise.
#include "measure/AppliedCalibration.h"
#include "measure/ExitCodes.h"

namespace measure {

MeasurementCalibration MeasurementCalibrationOf(const MeasureRequest& request) {
  if (request.store || request.correction)
    throw CalibrationFailure(ExitBadArguments,
                             "this quorva-measure is built without the results store and the "
                             "correction curves");
  return {};
}

// Neither a store nor a correction file is read: both are refused.
std::vector<NamedFile> CalibrationFilesOf(const MeasureRequest&) { return {}; }

}  // namespace measure
