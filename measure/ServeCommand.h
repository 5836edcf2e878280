// `quorva-measure serve --store LOCATION [--listen ADDRESS:PORT]`: the line's pages over HTTP,
// read-only, until a signal ends it (lineview/Server.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view ServeWord = "serve";

inline bool IsServeCommand(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == ServeWord;
}

// The arguments after the program's name; returns the exit code.
int RunServeCommand(const std::vector<std::string>& arguments);
