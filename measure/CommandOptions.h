// The options of the commands that take a file or texts besides their options (run, mask,
// calibrate): each by name, once, --name VALUE and --name=VALUE alike, as tone and sweep take
// them; and the checks of the texts a person types.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionSpec {
  std::string_view name;
  bool takesValue;
  // Given as often as needed (once per microphone, say): its values in order.
  bool repeatable = false;
};

struct GivenArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // a flag's value is empty
  std::map<std::string, std::vector<std::string>> repeated;
};

// The options of `arguments` by name (-h is --help), the other arguments in order; throws
// ArgumentError for an option not in `specs`, a missing value or an option given twice.
GivenArguments CollectOptions(const std::vector<std::string>& arguments,
                              std::span<const OptionSpec> specs, std::string_view command);

// A name a person typed: not empty, UTF-8, no control characters, so that every report can
// carry it as it is. Throws ArgumentError.
std::string PersonText(const std::string& option, const std::string& text);

// A file name that is not empty; throws ArgumentError.
std::string FileName(const std::string& option, const std::string& text);
