/*
 * Decides on the start-up load, with the file test passed in by the caller.
 */
#include "loader/CommandLine.h"

namespace {

constexpr std::size_t CloseArgumentCount = 2;

}  // namespace

std::optional<StartUpLoad> StartUpLoadOf(
    const std::vector<std::string>& arguments,
    const std::function<bool(const std::string&)>& fileExists) {
  if (arguments.empty() || !fileExists(arguments[0])) return std::nullopt;
  // The count is tested before arguments[1] is read; a third argument cancels the ending.
  return StartUpLoad{arguments[0],
                     arguments.size() == CloseArgumentCount && arguments[1] == CloseArgument};
}
