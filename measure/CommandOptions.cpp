/*
 * Sorts the words after a command into positional arguments, single options and repeatable ones,
 * using the caller's table of specs, and stops with ArgumentError at the first word that does not
 * fit. CollectOptions stores each value as typed, even an empty one; PersonText and FileName are
 * the separate checks for a single value.
 */
#include "measure/CommandOptions.h"

#include <algorithm>

#include "measure/Arguments.h"
#include "station/MarkupText.h"

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

GivenArguments CollectOptions(const std::vector<std::string>& arguments,
                              std::span<const OptionSpec> specs, std::string_view command) {
  GivenArguments given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h") {
      // Assigned, not emplaced, so a repeated -h is no error, and it needs no entry in specs.
      given.options["--help"] = "";
      continue;
    }
    if (!argument.starts_with("--")) {
      given.positional.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Without an equals sign, equals is npos and the whole argument is the name. Only the first
    // sign splits: --name=a=b gives the value a=b.
    const std::string name = argument.substr(0, equals);
    const auto spec = std::find_if(specs.begin(), specs.end(),
                                   [&](const OptionSpec& s) { return s.name == name; });
    if (spec == specs.end())
      throw ArgumentError(std::string(command) + " takes no option " + Quoted(name));
    std::string value;
    if (!spec->takesValue) {
      if (equals != std::string::npos) throw ArgumentError(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else {
      if (i + 1 == arguments.size()) throw ArgumentError(name + " needs a value");
      // The increment keeps the loop from reading the value again as an argument of its own, even
      // when it starts with dashes.
      value = arguments[++i];
    }
    if (spec->repeatable) {
      given.repeated[name].push_back(value);
      continue;
    }
    if (!given.options.emplace(name, value).second) throw ArgumentError(name + " is given twice");
  }
  return given;
}

std::string PersonText(const std::string& option, const std::string& text) {
  if (text.empty()) throw ArgumentError(option + " needs a text");
  if (!station::IsPrintableText(text))
    throw ArgumentError(option + ": the text is not UTF-8 without control characters");
  return text;
}

std::string FileName(const std::string& option, const std::string& text) {
  if (text.empty()) throw ArgumentError(option + " needs a file name");
  return text;
}
