// The one grammar of quorva-measure's command lines: options as --name VALUE or --name=VALUE,
// each at most once, a value taken as it stands, flags without a value, the other arguments in
// order, and --help or -h anywhere; and the reading of the options' numbers and file names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace measure {

// A command line that names nothing the program can do; what() says why.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An option a command takes: its name, whether a value follows it, and whether it may be given
// as often as needed (once per microphone, say).
struct OptionSpec {
  std::string_view name;
  bool takesValue = true;
  bool repeatable = false;
};

struct GivenArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;                // by name; a flag's value is empty
  std::map<std::string, std::vector<std::string>> repeated;  // a repeatable option's values

  bool Has(std::string_view name) const;
  // The option's value; throws "<command> needs <name>" when it is not given.
  const std::string& Required(std::string_view command, std::string_view name) const;
};

// Whether --help or -h is anywhere among `arguments`.
bool HelpAsked(std::span<const std::string> arguments);

// Reads `arguments` (after the command's words) by `options`; throws ArgumentError, with
// `refused(name)` as the message for an option the command does not take.
GivenArguments ReadArguments(std::span<const std::string> arguments,
                             std::span<const OptionSpec> options,
                             const std::function<std::string(const std::string& name)>& refused);

// The same, with "<command> takes no option '<name>'" for an option the command does not take.
GivenArguments ReadCommandArguments(std::span<const std::string> arguments,
                                    std::span<const OptionSpec> options, std::string_view command);

// A number of an option: a decimal real, complete, finite and from lowest to highest; throws
// ArgumentError naming the option.
double ReadOptionNumber(std::string_view option, const std::string& text, double lowest,
                        double highest, std::string_view unit);
// The same, and whole; the range is checked before wholeness, so that a text far outside it is
// named as such.
std::int32_t ReadOptionWhole(std::string_view option, const std::string& text, double lowest,
                             double highest, std::string_view unit);
// A number that is 1 or 2 (a channel, a microphone).
std::int16_t ReadOneOrTwo(std::string_view option, const std::string& text);

// A file name an option gives: "<option> needs a file name" when it is empty.
std::string ReadFileName(std::string_view option, const std::string& text);

// A text quoted for a message.
std::string Quoted(std::string_view text);

}  // namespace measure
