// The text-to-integer conversion (ReadWholeNumber, StrToInt) on any text: no fault, StrToInt
// agrees with the reading, a decimal text reads as the standard library reads it, and every
// 32-bit number written by IntToStr reads back.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "conversions/Conversions.h"
#include "fuzz/FuzzSupport.h"

using conversions::IntToStr;
using conversions::ReadWholeNumber;
using conversions::WholeNumberReading;

namespace {

// The value of a decimal text in ReadWholeNumber's form (blanks, one optional sign, digits), if
// it is one and fits in 32 bits.
std::optional<std::int32_t> DecimalValue(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // Leading zeros do not count towards the size of the value.
  const std::size_t significant = text.find_first_not_of('0');
  text.remove_prefix(significant == std::string_view::npos ? text.size() - 1 : significant);
  if (text.size() > 10) return std::nullopt;
  std::int64_t magnitude = 0;
  std::from_chars(text.data(), text.data() + text.size(), magnitude);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const WholeNumberReading reading = ReadWholeNumber(text);
  try {
    fuzz::Check(StrToInt(text) == reading.value && reading.complete,
                "StrToInt returns the complete reading's value");
  } catch (const EConvertError& error) {
    fuzz::Check(!reading.complete, "StrToInt fails only on an incomplete reading");
    // The message is a C string: a zero byte in the text ends it.
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";
    fuzz::Check(std::string_view(error.what()) == message.substr(0, message.find('\0')),
                "the conversion message quotes the text");
  }
  if (const auto decimal = DecimalValue(text)) {
    fuzz::Check(reading.complete && reading.value == *decimal,
                "a decimal text reads as the standard library reads it");
  }
  if (size >= sizeof(std::int32_t)) {
    std::int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    const WholeNumberReading back = ReadWholeNumber(IntToStr(value));
    fuzz::Check(back.complete && back.value == value, "IntToStr reads back");
  }
  return 0;
}
