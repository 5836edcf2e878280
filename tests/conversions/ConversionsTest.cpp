// Rounding, narrowing and the locale-free number texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "conversions/Conversions.h"

using conversions::DecimalReading;
using conversions::FormatFixed;
using conversions::IntToStr;
using conversions::Low16;
using conversions::Low32;
using conversions::ReadDecimalNumber;
using conversions::ReadWholeNumber;
using conversions::RoundHalfEven;
using conversions::RoundToInt;
using conversions::RoundToInt32;
using conversions::WholeNumberReading;

// Holds the number conversions to exact results: rounding with ties to even, narrowing to 16 and
// 32 bits, and numbers written to and read from text. Tables of input and expected output drive
// most cases, and the input is streamed into the failure message to tell which row failed. The
// tests on the GermanLocale fixture run with a comma as the C library's decimal separator, so a
// conversion that followed the locale would fail there. The two readers report a value and whether
// the whole text was used, while StrToInt turns an incomplete text into an exception.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double x, rounded;
  } cases[] = {{2.5, 2},   {3.5, 4},     {1.5, 2},       {-0.5, 0},
               {-1.5, -2}, {0.49999, 0}, {1000.5, 1000}, {1001.5, 1002}};
  // -0.5 is compared with 0 by ==, which holds for negative zero too, so the sign of a zero result
  // is left open.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.rounded) << c.x;
}

// The limit applies after rounding: 2147483647.4 rounds down and fits, while 2147483647.5 is a tie
// whose even neighbour, 2147483648, is one too many. RoundToInt32 answers that with nullopt;
// RoundToInt gives the nearest limit instead, and 0 for NaN.
TEST(RoundToInt32, RefusesWhatDoesNotFit) {
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt32(-2147483648.4), -2147483647 - 1);
  EXPECT_EQ(RoundToInt32(2147483647.5), std::nullopt);
  EXPECT_EQ(RoundToInt32(std::numeric_limits<double>::infinity()), std::nullopt);
  EXPECT_EQ(RoundToInt32(std::nan("")), std::nullopt);
  EXPECT_EQ(RoundToInt(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RoundToInt(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

// 70000 - 65536 = 4464. 40000 has bit 15 set, so it reads as 40000 - 65536 = -25536.
TEST(Narrowing, KeepsTheLowBitsAsTwosComplement) {
  EXPECT_EQ(Low16(70000), 4464);
  EXPECT_EQ(Low16(40000), -25536);
  EXPECT_EQ(Low16(-1), -1);
  // The 64-bit operand keeps the product from overflowing before it is narrowed: 3000000000 -
  // 4294967296 = -1294967296.
  EXPECT_EQ(Low32(std::int64_t{3000000} * 1000), -1294967296);
  EXPECT_EQ(Low32(std::int64_t{1} << 32), 0);
}

namespace {

// A locale whose decimal separator is the comma, which the set-up installs; Windows names its
// locales in its own way and has them all.
#if defined(_WIN32)
constexpr const char* GermanLocaleName = "German_Germany.1252";
#else
constexpr const char* GermanLocaleName = "de_DE.UTF-8";
#endif

class GermanLocale : public testing::Test {
 protected:
  void SetUp() override {
    // setlocale returns null when the locale is not installed; the fatal check then skips the test
    // body.
    ASSERT_NE(std::setlocale(LC_ALL, GermanLocaleName), nullptr)
        << "the set-up installs the locale " << GermanLocaleName;
    // Without a comma in force the tests would pass without showing anything about the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

using FormatFixedTest = GermanLocale;
using ReadDecimalNumberTest = GermanLocale;

}  // namespace

// The width is a minimum: 12345.6 with two decimals takes 8 characters in a width of 7 and stays
// whole. A value that rounds to zero loses its minus sign, as -0.001 does.
TEST_F(FormatFixedTest, RightAlignsNeverCutsAndIgnoresTheLocale) {
  const struct {
    double x;
    int decimals, width;
    const char* text;
  } cases[] = {{1000.2, 2, 7, "1000.20"}, {85.314, 2, 7, "  85.31"},   {0, 2, 7, "   0.00"},
               {-100, 2, 7, "-100.00"},   {12345.6, 2, 7, "12345.60"}, {24000, 0, 8, "   24000"},
               {5.0, 4, 0, "5.0000"},     {-0.001, 2, 7, "   0.00"},   {2.9296875, 1, 0, "2.9"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.x, c.decimals, c.width), c.text) << c.x;
  EXPECT_EQ(IntToStr(-42), "-42");
}

TEST(FormatFixed, WritesEveryDoubleInFullAndRefusesANegativeCount) {
  // A minus sign, 309 digits before the point, the point and two decimals.
  EXPECT_EQ(FormatFixed(-1.7976931348623157e308, 2).size(), 1u + 309u + 1u + 2u);
  EXPECT_EQ(FormatFixed(1.0 / 3, 80).size(), 82u);
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2, 7), "    inf");
  EXPECT_THROW(FormatFixed(1.0, -1), std::invalid_argument);
}

// An incomplete reading keeps what was read before the stop, without the sign: "-5x" gives 5.
// Decimal digits stop before the one that would pass the 32-bit range, so 2147483648 gives
// 214748364. Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1 and a ninth digit is left
// unread.
TEST(ReadWholeNumber, ReadsDecimalAndHexadecimalAndStopsAtWhatDoesNotFit) {
  const struct {
    const char* text;
    std::int32_t value;
    bool complete;
  } cases[] = {{"90", 90, true},
               {"  -5", -5, true},
               {"+7", 7, true},
               {"$5A", 90, true},
               {"0x10", 16, true},
               {"X1f", 31, true},
               {"-$10", -16, true},
               {"$FFFFFFFF", -1, true},
               {"70000", 70000, true},
               {"2147483647", 2147483647, true},
               {"-2147483648", -2147483647 - 1, true},
               {"12a", 12, false},
               {"-5x", 5, false},
               {"", 0, false},
               {"-", 0, false},
               {"1.5", 1, false},
               {"5 ", 5, false},
               {"$", 0, false},
               {"2147483648", 214748364, false},
               {"99999999999", 999999999, false},
               {"$123456789", 0x12345678, false}};
  for (const auto& c : cases) {
    const WholeNumberReading r = ReadWholeNumber(c.text);
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.complete, c.complete) << '"' << c.text << '"';
  }
}

// The comma ends the number even under the German locale, so "1,000" reads as 1. An exponent
// without digits is left out, and "1e" keeps its 1. Too small a number counts as complete with
// value 0.
TEST_F(ReadDecimalNumberTest, ReadsThePointOnlyAndTellsCompleteness) {
  const struct {
    const char* text;
    double value;
    bool complete;
  } cases[] = {{"1000", 1000, true},  {"1000.5", 1000.5, true}, {"1e3", 1000, true},
               {"1000.", 1000, true}, {" -500", -500, true},    {"+2.5E-1", 0.25, true},
               {".5", 0.5, true},     {"1,000", 1, false},      {"1000 Hz", 1000, false},
               {" ", 0, false},       {"", 0, false},           {"1e", 1, false},
               {"1e+", 1, false},     {"abc", 0, false},        {"1e-400", 0, true}};
  for (const auto& c : cases) {
    const DecimalReading r = ReadDecimalNumber(c.text);
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.complete, c.complete) << '"' << c.text << '"';
  }
  // Overflow differs from underflow: the value is infinite and the reading is incomplete.
  const DecimalReading huge = ReadDecimalNumber("1e400");
  EXPECT_FALSE(huge.complete);
  EXPECT_TRUE(std::isinf(huge.value));
}

TEST(StrToInt, RaisesThePlatformMessageUnlessTheTextReadsCompletely) {
  EXPECT_EQ(StrToInt("-6"), -6);
  const struct {
    const char* text;
    const char* message;
  } cases[] = {{"1.5", "'1.5' is not a valid integer value"},
               {"", "'' is not a valid integer value"},
               {"abc", "'abc' is not a valid integer value"}};
  for (const auto& c : cases) {
    try {
      StrToInt(c.text);
      // Reached only when StrToInt did not throw; without it a missing exception would go
      // unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}
