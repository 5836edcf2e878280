// `quorva-measure serve --store LOCATION [--listen ADDRESS:PORT]`: the line's pages over HTTP,
// read-only, until a signal ends it (lineview/Server.h). The server is the program's module
// quorva-measure-serve.so, opened when the command is given (ServeModule.h says why);
// ServeCommand.cpp is that module, and quorva_measure_serve its one entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace measure {

inline constexpr std::string_view ServeWord = "serve";

inline bool IsServeCommand(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == ServeWord;
}

// The module's file, beside the program, and its entry's name.
inline constexpr const char* ServeModuleFile = "quorva-measure-serve.so";
inline constexpr const char* ServeEntryName = "quorva_measure_serve";

}  // namespace measure

// The module's entry: the `count` arguments after the program's name; returns the exit code. The
// program holds back the ending signals until the module catches them itself.
extern "C" int quorva_measure_serve(int count, const char* const* arguments);
