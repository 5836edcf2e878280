// The lines of the call trace, one per call of an operation, and the file they are appended to.
// Fields are separated by one blank; numbers are decimal; bytes are two lowercase hex digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorva_sim {

// A path byte from 0x21 to 0x7e stands as itself, except the backslash, written \\; every other
// byte, the blank too, is written \xHH.
std::string EscapePathBytes(std::span<const std::uint8_t> path);

// "QV_Initialize <n> <path>"; a null address gives "QV_Initialize refused".
std::string InitializeLine(const std::uint8_t* pathText);
std::string CloseLine();
std::string VersionLine();
// "QV_PutByteArray <count> <byte> ..."; a refused call gives "QV_PutByteArray <count> refused".
std::string PutByteArrayLine(std::int32_t count, std::span<const std::uint8_t> staged,
                             bool refused);
std::string DspFuncTxLine(std::int32_t code, std::int32_t count);
std::string DspFuncRxLine(std::int32_t code, std::int32_t result);
// "QV_GetIntArray <count>", with " refused" added for a refused call.
std::string GetIntArrayLine(std::int32_t count, bool refused);

// Appends `line` and a line end to the file at `path` and closes it, so that every line is on
// disk at once. A file that cannot be opened is passed over.
void AppendTraceLine(const std::string& path, std::string_view line);

}  // namespace quorva_sim
