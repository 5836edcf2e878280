/*
 * Turns doubles into integers and text, and reads text back into numbers. Rounding is layered:
 * RoundHalfEven rounds, RoundToInt32 adds the range test, and RoundToInt replaces its empty result
 * with a limit. Both readers move one index over the text and report through `complete` whether it
 * reached the end; StrToInt turns an incomplete reading into an exception. No state is kept
 * between calls.
 */
#include "conversions/Conversions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace conversions {

// nearbyint follows the current floating-point rounding mode, so halves go to the even neighbour
// only while that mode is the default one.
double RoundHalfEven(double x) { return std::nearbyint(x); }

std::optional<std::int32_t> RoundToInt32(double x) {
  const double r = RoundHalfEven(x);
  // The test sees the rounded value: 2147483647.4 becomes 2147483647 and fits, 2147483647.5
  // becomes 2147483648 and does not. Its negated form also rejects a NaN, for which both
  // comparisons are false.
  if (!(r >= std::numeric_limits<std::int32_t>::min() &&
        r <= std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  return static_cast<std::int32_t>(r);
}

std::int32_t RoundToInt(double x) {
  // Without this a NaN would end at the maximum below, since x < 0 is false for it.
  if (std::isnan(x)) return 0;
  if (const auto r = RoundToInt32(x)) return *r;
  return x < 0 ? std::numeric_limits<std::int32_t>::min()
               : std::numeric_limits<std::int32_t>::max();
}

std::string FormatFixed(double x, int decimals, int width) {
  if (decimals < 0) throw std::invalid_argument("A negative count of decimals");
  // Room for the largest double in fixed notation: sign, digits, point and decimals.
  std::string text(std::numeric_limits<double>::max_exponent10 + 3 + decimals, '\0');
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) throw std::length_error("A number too long to write");
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  // A value that rounds to zero is written without its minus.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  // The signed comparison makes a zero or negative width pad nothing.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

WholeNumberReading ReadWholeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A negative decimal may reach 2147483648, one more than a positive one, so that the smallest
  // 32-bit integer can be read.
  const std::uint64_t limit = hex        ? std::numeric_limits<std::uint32_t>::max()
                              : negative ? std::uint64_t{1} << 31
                                         : std::numeric_limits<std::int32_t>::max();
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  std::size_t digits = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hex);
    // Tested before the digit is taken, so magnitude never passes limit and the 64-bit product
    // cannot overflow.
    if (digit < 0 || magnitude * base + static_cast<std::uint64_t>(digit) > limit) break;
    magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
    ++digits;
  }
  WholeNumberReading reading;
  reading.complete = digits > 0 && i == text.size();
  const std::int64_t value = static_cast<std::int64_t>(magnitude);
  // "$FFFFFFFF" gives 4294967295, whose low 32 bits read as -1. An incomplete "-12a" gives 12.
  reading.value = Low32(reading.complete && negative ? -value : value);
  return reading;
}

DecimalReading ReadDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::size_t signAt = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissaAt = i;
  // Significant integer digits and fraction digits, for telling overflow from underflow.
  int integerDigits = 0;
  int leadingFractionZeros = 0;
  bool significant = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    significant = significant || text[i] != '0';
    if (significant) ++integerDigits;
  }
  std::size_t mantissaDigits = i - mantissaAt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fractionAt = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (!significant && text[i] == '0') ++leadingFractionZeros;
      significant = significant || text[i] != '0';
    }
    mantissaDigits += i - fractionAt;
  }
  DecimalReading reading;
  if (mantissaDigits == 0) return reading;
  std::size_t end = i;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    const std::size_t exponentAt = j;
    for (; j < text.size() && IsDigit(text[j]); ++j)
      if (exponent < 1'000'000) exponent = exponent * 10 + (text[j] - '0');
    // `end` moves only when exponent digits follow: "1e+" reads as 1 and is incomplete.
    if (j > exponentAt) {
      end = j;
      if (negativeExponent) exponent = -exponent;
    } else {
      exponent = 0;
    }
  }
  const bool negative = text[signAt] == '-';
  // from_chars accepts no leading plus, so it starts behind the sign, which is applied afterwards.
  const std::size_t from = mantissaAt;
  double value = 0.0;
  const auto result =
      std::from_chars(text.data() + from, text.data() + end, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow alike and leaves value unchanged. The sign of the
    // decimal magnitude tells them apart: "0.001e400" gives 0 - 2 + 400 = 398, hence infinity;
    // "123e-400" gives 3 - 400 = -397, hence zero.
    const long long magnitude = significant ? integerDigits - leadingFractionZeros + exponent : 0;
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  reading.value = negative ? -value : value;
  // An overflow is incomplete even when the whole text was read; an underflow to zero stays
  // complete.
  reading.complete = end == text.size() && std::isfinite(reading.value);
  return reading;
}

}  // namespace conversions

std::int32_t StrToInt(std::string_view text) {
  const conversions::WholeNumberReading reading = conversions::ReadWholeNumber(text);
  if (!reading.complete)
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return reading.value;
}
