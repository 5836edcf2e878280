// What the loader's command line asks for at start, decided apart from the window so that the
// decision can be tested and fuzzed alone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The second argument that ends the program after the start-up load; compared exactly.
inline constexpr const char* CloseArgument = "[CLOSE]";

struct StartUpLoad {
  // The file to load: the first argument, byte for byte as the program received it.
  std::string path;
  // Exactly two arguments, the second exactly CloseArgument: end right after the load.
  bool endAfterLoad = false;
};

// `arguments`: ParamStr(1) to ParamStr(ParamCount()). Nothing is loaded without an argument or
// when `fileExists` says the first names no existing file.
std::optional<StartUpLoad> StartUpLoadOf(const std::vector<std::string>& arguments,
                                         const std::function<bool(const std::string&)>& fileExists);
