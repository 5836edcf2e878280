// The text-to-real conversion (ReadDecimalNumber) on any text: no fault, a complete reading is
// finite and is the value the C library reads from the same text, and a number written with a
// fixed count of decimals reads back as that number.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conversions/Conversions.h"
#include "fuzz/FuzzSupport.h"

using conversions::DecimalReading;
using conversions::FormatFixed;
using conversions::ReadDecimalNumber;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::Text(data, size));
  const DecimalReading reading = ReadDecimalNumber(text);
  if (reading.complete) {
    fuzz::Check(std::isfinite(reading.value), "a complete reading is finite");
    // The C library reads in the "C" locale here: the point is the decimal separator.
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    fuzz::Check(end == text.c_str() + text.size(), "the C library reads the whole text too");
    fuzz::Check(reading.value == expected, "a complete reading is the C library's value");
  }
  if (size >= sizeof(double)) {
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
      const std::string written = FormatFixed(value, 6);
      const DecimalReading back = ReadDecimalNumber(written);
      fuzz::Check(back.complete && back.value == std::strtod(written.c_str(), nullptr),
                  "a fixed-point text reads back");
    }
  }
  return 0;
}
