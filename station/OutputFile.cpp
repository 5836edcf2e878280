/*
 * Puts the file checks of platform/RegularFile.h into the station's exceptions; both public
 * functions hand a refused check to ThrowRefusal.
 */
#include "station/OutputFile.h"

#include "platform/RegularFile.h"

namespace station {

namespace {

// Does not return. `inputs` must be the list the check was made with, because sameAsRead is an
// index into it.
void ThrowRefusal(const std::string& path, const FileCheck& check,
                  const std::vector<std::string>& inputs) {
  if (!check.failure.empty())
    throw OutputFileError("'" + path + "' cannot be written: " + check.failure);
  if (check.sameAsRead)
    throw OutputFileError("'" + path + "' is the input '" + inputs[*check.sameAsRead] +
                          "'; nothing is written to it");
  throw OutputFileError("'" + path + "' is not a regular file; nothing is written to it");
}

}  // namespace

void CheckRegularOrNew(const std::string& path, const std::vector<std::string>& inputs) {
  const FileCheck check = CheckOutputFile(path, inputs);
  if (!OutputAllowed(check)) ThrowRefusal(path, check, inputs);
}

void WriteRegularOrNewFile(const std::string& path, std::string_view text) {
  // The leading :: selects the platform's function; without it this function would be the one
  // found.
  const FileCheck check = ::WriteRegularOrNewFile(path, text);
  if (!OutputAllowed(check)) ThrowRefusal(path, check, {});
}

}  // namespace station
