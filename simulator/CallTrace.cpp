/*
 * Builds the text of one trace line per operation and appends such lines to a file. The line
 * builders format their arguments into a string without a line end, which AppendTraceLine adds as
 * it writes. No state is kept between calls.
 */
#include "simulator/CallTrace.h"

#include <cstdio>

namespace quorva_sim {
namespace {

constexpr std::string_view RefusedWord = " refused";
constexpr char HexDigits[] = "0123456789abcdef";
constexpr std::uint8_t FirstPlainByte = 0x21;
constexpr std::uint8_t LastPlainByte = 0x7e;

void AppendHexByte(std::string& text, std::uint8_t byte) {
  text += HexDigits[byte >> 4];
  text += HexDigits[byte & 0x0f];
}

}  // namespace

std::string EscapePathBytes(std::span<const std::uint8_t> path) {
  std::string text;
  for (const std::uint8_t byte : path) {
    // The backslash introduces an escape, so it is doubled to keep the text unambiguous: byte 0x41
    // stays A, while byte 0x20 becomes \x20.
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= FirstPlainByte && byte <= LastPlainByte) {
      text += static_cast<char>(byte);
    } else {
      text += "\\x";
      AppendHexByte(text, byte);
    }
  }
  return text;
}

std::string InitializeLine(const std::uint8_t* pathText) {
  if (pathText == nullptr) return "QV_Initialize refused";
  // The first byte is the length, 0 to 255, and no terminator is looked for, so the caller's
  // buffer must hold length + 1 bytes.
  const std::uint8_t length = pathText[0];
  return "QV_Initialize " + std::to_string(length) + " " + EscapePathBytes({pathText + 1, length});
}

std::string CloseLine() { return "QV_Close"; }

std::string VersionLine() { return "QV_DLLVer"; }

std::string PutByteArrayLine(std::int32_t count, std::span<const std::uint8_t> staged,
                             bool refused) {
  std::string line = "QV_PutByteArray " + std::to_string(count);
  if (refused) return line += RefusedWord;
  for (const std::uint8_t byte : staged) {
    line += ' ';
    AppendHexByte(line, byte);
  }
  return line;
}

std::string DspFuncTxLine(std::int32_t code, std::int32_t count) {
  return "QV_DSPFuncTx " + std::to_string(code) + " " + std::to_string(count);
}

std::string DspFuncRxLine(std::int32_t code, std::int32_t result) {
  return "QV_DSPFuncRx " + std::to_string(code) + " " + std::to_string(result);
}

std::string GetIntArrayLine(std::int32_t count, bool refused) {
  std::string line = "QV_GetIntArray " + std::to_string(count);
  if (refused) line += RefusedWord;
  return line;
}

void AppendTraceLine(const std::string& path, std::string_view line) {
  // Binary append mode keeps the line end a single \n byte on Windows too.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fclose(file);
}

}  // namespace quorva_sim
