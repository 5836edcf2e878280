/*
 * Builds the expected trace lines of device commands from plain numbers. A command with a payload
 * becomes two lines, one staging the bytes and one running the DSP function, and the start-up
 * sequences are joined from such pairs. FunctionsRun goes the other way and reads the function
 * numbers back out of the lines.
 */
#include "tests/testmodule/DeviceCalls.h"

#include <algorithm>
#include <cstdio>

#include "device/DspFunctions.h"

namespace {

constexpr std::size_t MaxPathBytes = 255;

Calls PayloadCalls(std::int32_t function, const std::vector<std::int32_t>& words) {
  const std::string count = std::to_string(words.size() * 4);
  std::string staged = "QV_PutByteArray " + count;
  for (const std::int32_t word : words) {
    const auto bits = static_cast<std::uint32_t>(word);
    // Least significant byte first: 1000 is 0x3e8 and is staged as "e8 03 00 00".
    for (int byte = 0; byte < 4; ++byte) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", (bits >> (8 * byte)) & 0xffu);
      staged += hex;
    }
  }
  return {staged, "QV_DSPFuncTx " + std::to_string(function) + " " + count};
}

}  // namespace

Calls ToneCalls(std::int32_t amplitude1, std::int32_t amplitude2) {
  return PayloadCalls(device::ToneFunction, {amplitude1, amplitude2});
}

Calls FrequencyCalls(std::int32_t function, std::int32_t hertz) {
  return PayloadCalls(function, {hertz});
}

Calls StartUpFieldCalls() {
  return Joined({ToneCalls(0, 0), ToneCalls(0, 0),
                 FrequencyCalls(device::Channel1FrequencyFunction, 1000), ToneCalls(0, 0),
                 FrequencyCalls(device::Channel2FrequencyFunction, 1000), ToneCalls(0, 0)});
}

Calls StartUpFinalCalls() { return ToneCalls(0, 0); }

Calls Joined(const std::vector<Calls>& parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::int32_t> FunctionsRun(const Calls& calls) {
  static const std::string prefix = "QV_DSPFuncTx ";
  std::vector<std::int32_t> functions;
  for (const std::string& call : calls) {
    // The conversion stops at the space after the function number, so the byte count is ignored.
    if (call.starts_with(prefix)) functions.push_back(std::stoi(call.substr(prefix.size())));
  }
  return functions;
}

std::string TracedPath(const std::string& path) {
  std::string traced;
  for (const char c : path) {
    // Unsigned, so that a byte such as 0xe9 is escaped as \xe9 and not sign-extended.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      traced += "\\\\";
    } else if (byte >= 0x21 && byte <= 0x7e) {
      traced += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      traced += escaped;
    }
  }
  return traced;
}

std::string InitializeCall(const std::string& path) {
  // Cut before escaping: the count is of raw bytes, at most 255, however long the escaped text
  // grows.
  const std::string passed = path.substr(0, std::min(path.size(), MaxPathBytes));
  return "QV_Initialize " + std::to_string(passed.size()) + " " + TracedPath(passed);
}
