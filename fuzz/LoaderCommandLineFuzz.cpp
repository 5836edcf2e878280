// The loader's decision from its command line, on any arguments: no fault, the path to load is
// the first argument byte for byte, and the program ends by itself only for exactly two
// arguments of which the second is exactly "[CLOSE]".
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "loader/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fields are the arguments; an empty input is no argument at all.
  std::vector<std::string> arguments;
  if (size > 0) arguments = fuzz::Fields(fuzz::Text(data, size));
  // A file "exists" when its name has an even first byte, so both answers are reached.
  const auto exists = [](const std::string& path) {
    return !path.empty() && static_cast<unsigned char>(path[0]) % 2 == 0;
  };
  const std::optional<StartUpLoad> load = StartUpLoadOf(arguments, exists);
  fuzz::Check(load.has_value() == (!arguments.empty() && exists(arguments[0])),
              "a load exactly when the first argument names an existing file");
  if (!load) return 0;
  fuzz::Check(load->path == arguments[0], "the path is the first argument, byte for byte");
  fuzz::Check(load->endAfterLoad == (arguments.size() == 2 && arguments[1] == "[CLOSE]"),
              "the program ends only after exactly \"[CLOSE]\" as the second of two arguments");
  return 0;
}
