/*
 * Splits a command line into options, repeated options and positional arguments by a table of
 * OptionSpec, then reads single values as numbers or file names. ReadArguments checks names and
 * counts but leaves the values as text; the Read functions for numbers and file names are called
 * on those texts afterwards and know nothing of the table. Bad input leaves as ArgumentError, with
 * a message meant for the user.
 */
#include "measure/OptionReader.h"

#include <algorithm>
#include <cmath>

#include "conversions/Conversions.h"

namespace measure {

using conversions::DecimalReading;
using conversions::FormatFixed;
using conversions::ReadDecimalNumber;

namespace {

// A number of the command line: a decimal real with nothing before or after it. The window's
// reading skips blanks before a number but not after it; here neither is part of a number.
double ReadNumber(std::string_view option, const std::string& text) {
  // Refused here because ReadDecimalNumber would skip the blank and accept the number.
  if (text.starts_with(' '))
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a number");
  const DecimalReading reading = ReadDecimalNumber(text);
  // Tested before completeness, so a text that fails both tests is reported as not finite.
  if (!std::isfinite(reading.value))
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a finite number");
  if (!reading.complete)
    throw ArgumentError(std::string(option) + ": " + Quoted(text) + " is not a number");
  return reading.value;
}

}  // namespace

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool GivenArguments::Has(std::string_view name) const {
  return options.find(std::string(name)) != options.end();
}

// The reference points into `options` and lives no longer than this object.
const std::string& GivenArguments::Required(std::string_view command, std::string_view name) const {
  const auto found = options.find(std::string(name));
  if (found == options.end())
    throw ArgumentError(std::string(command) + " needs " + std::string(name));
  return found->second;
}

// Looks at values too: a --help that stands where an option's value would be still counts.
bool HelpAsked(std::span<const std::string> arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

GivenArguments ReadArguments(std::span<const std::string> arguments,
                             std::span<const OptionSpec> options,
                             const std::function<std::string(const std::string& name)>& refused) {
  GivenArguments given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A single dash does not make an option, so -5 is positional, while a bare -- is looked up as
    // an option name.
    if (!argument.starts_with("--")) {
      given.positional.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Cut at the first equals sign only: --name=a=b gives the name --name and the value a=b.
    // Without one, find returns npos and substr takes the whole argument.
    const std::string name = argument.substr(0, equals);
    const auto spec = std::find_if(options.begin(), options.end(),
                                   [&](const OptionSpec& s) { return s.name == name; });
    if (spec == options.end()) throw ArgumentError(refused(name));
    std::string value;
    if (!spec->takesValue) {
      if (equals != std::string::npos) throw ArgumentError(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else {
      if (i + 1 == arguments.size()) throw ArgumentError(name + " needs a value");
      // Takes the next argument as it stands, even if it begins with --, and moves i past it so
      // that it is not read again as an option.
      value = arguments[++i];
    }
    // Repeatable options go to `repeated` alone, so Has and Required do not find them.
    if (spec->repeatable) {
      given.repeated[name].push_back(value);
      continue;
    }
    // emplace leaves an existing entry alone and returns false, which is how a second use is
    // noticed.
    if (!given.options.emplace(name, value).second) throw ArgumentError(name + " is given twice");
  }
  return given;
}

GivenArguments ReadCommandArguments(std::span<const std::string> arguments,
                                    std::span<const OptionSpec> options, std::string_view command) {
  return ReadArguments(arguments, options, [&](const std::string& name) {
    return std::string(command) + " takes no option " + Quoted(name);
  });
}

double ReadOptionNumber(std::string_view option, const std::string& text, double lowest,
                        double highest, std::string_view unit) {
  const double value = ReadNumber(option, text);
  // Both limits are accepted. NaN would slip through these comparisons, but ReadNumber has already
  // refused it.
  if (value < lowest || value > highest) {
    throw ArgumentError(std::string(option) + ": " + text + " is outside " +
                        FormatFixed(lowest, 0) + " to " + FormatFixed(highest, 0) +
                        std::string(unit));
  }
  return value;
}

std::int32_t ReadOptionWhole(std::string_view option, const std::string& text, double lowest,
                             double highest, std::string_view unit) {
  const double value = ReadOptionNumber(option, text, lowest, highest, unit);
  if (value != std::trunc(value))
    throw ArgumentError(std::string(option) + ": " + text + " is not a whole number");
  // The caller's range must lie within std::int32_t, since the range check is what keeps this cast
  // from overflowing.
  return static_cast<std::int32_t>(value);
}

std::int16_t ReadOneOrTwo(std::string_view option, const std::string& text) {
  // Compared as a number and not as text, so 1.0 is as good as 1.
  const double value = ReadNumber(option, text);
  if (value != 1 && value != 2)
    throw ArgumentError(std::string(option) + ": " + text + " is neither 1 nor 2");
  return static_cast<std::int16_t>(value);
}

std::string ReadFileName(std::string_view option, const std::string& text) {
  if (text.empty()) throw ArgumentError(std::string(option) + " needs a file name");
  return text;
}

}  // namespace measure
