// Number conversions shared by all programs: rounding, two's-complement narrowing, and texts
// read and written with the point as decimal separator, whatever the system's locale.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace conversions {

// Nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
double RoundHalfEven(double x);

// RoundHalfEven as a 32-bit integer; empty when the rounded value is not finite or does not fit.
std::optional<std::int32_t> RoundToInt32(double x);

// RoundHalfEven for values known to lie well inside the 32-bit range; saturates outside it and
// gives 0 for a NaN, so that no input can make the conversion undefined.
std::int32_t RoundToInt(double x);

// The low 16 or 32 bits of v, read as a signed two's-complement number.
constexpr std::int16_t Low16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v)));
}
constexpr std::int32_t Low32(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Fixed point with `decimals` decimals (0 or more), right-aligned with blanks in `width`
// characters; a longer text is not cut.
std::string FormatFixed(double x, int decimals, int width = 0);

// Decimal, a leading minus if negative, no blanks.
std::string IntToStr(std::int64_t v);

// A whole number read from text: leading blanks, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; the text must end after the digits.
// Reading stops at a character that does not fit and at a digit that would take the value past
// 32 bits (signed for decimal, unsigned for hexadecimal, whose value is then taken as signed).
struct WholeNumberReading {
  // The value when complete; otherwise that of the digits read before the stop, without the
  // sign, or 0 if there were none.
  std::int32_t value = 0;
  bool complete = false;
};
WholeNumberReading ReadWholeNumber(std::string_view text);

// A decimal number read from text: leading blanks, an optional sign, digits with an optional
// point and fraction digits, an optional exponent ("E" or "e", an optional sign, at least one
// digit); nothing may follow.
struct DecimalReading {
  // The value of the text when complete; otherwise that of the longest start of it that reads
  // as a number, or 0 if none does. Infinite when the number overflows a real.
  double value = 0.0;
  // The whole text read and its value is finite.
  bool complete = false;
};
DecimalReading ReadDecimalNumber(std::string_view text);

}  // namespace conversions

// The window framework's integer reading and its failure keep the framework's names, as the
// design calls them: its message reaches the user through the application's default handler.

// The platform's conversion failure.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text as a whole number (conversions::ReadWholeNumber); throws EConvertError with
// "'<text>' is not a valid integer value" unless it reads completely.
std::int32_t StrToInt(std::string_view text);
