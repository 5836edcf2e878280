// The device calls of the test module's commands, as the simulated device's log and trace show
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

// The two calls of a tone command with the amplitudes of channels 1 and 2.
Calls ToneCalls(std::int32_t amplitude1, std::int32_t amplitude2);
// The two calls of a frequency command to DSP function `function`.
Calls FrequencyCalls(std::int32_t function, std::int32_t hertz);
// What the start-up sends after opening the device: the two levels and the two frequencies
// through the fields' handlers, then, after the pause, the tone once more.
Calls StartUpFieldCalls();
Calls StartUpFinalCalls();

Calls Joined(const std::vector<Calls>& parts);

// The DSP functions that calls ran, in order.
std::vector<std::int32_t> FunctionsRun(const Calls& calls);

// A path as the trace writes it: bytes 0x21 to 0x7e as themselves, the backslash doubled, any
// other byte as \xHH.
std::string TracedPath(const std::string& path);
// The QV_Initialize call with the first 255 bytes of path.
std::string InitializeCall(const std::string& path);
