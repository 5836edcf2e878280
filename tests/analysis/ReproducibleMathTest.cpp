// The analysis's own elementary functions on every platform: the exact values and special cases
// the analysis relies on, and the same bits as on Linux (ReproducibleBits.inc), where the
// accuracy test holds them against MPFR.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/ReproducibleMath.h"
#include "tests/analysis/ReproducibleBits.h"

using namespace analysis;
using namespace reproduciblebits;

namespace {

TEST(ReproducibleMath, ExactWhereTheAnalysisNeedsIt) {
  EXPECT_EQ(Cosine(0.0), 1.0);
  EXPECT_EQ(Sine(0.0), 0.0);
  EXPECT_EQ(NaturalLog(1.0), 0.0);
  EXPECT_EQ(Log10(1.0), 0.0);
  EXPECT_EQ(Exponential(0.0), 1.0);
  // 10^22 is the last power of ten a double holds exactly, because 5^22 is below 2^53 and 5^23 is
  // not; beyond it the argument itself would be rounded.
  for (int k = 1; k <= 22; ++k) EXPECT_EQ(Log10(std::pow(10.0, k)), k) << "10^" << k;
}

TEST(ReproducibleMath, SpecialArgumentsGiveWhatTheCLibraryGives) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Log10(0.0), -infinity);
  EXPECT_EQ(NaturalLog(0.0), -infinity);
  EXPECT_TRUE(std::isnan(Log10(-1.0)));
  EXPECT_TRUE(std::isnan(NaturalLog(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(Log10(infinity), infinity);
  // The largest double is about e^709.78 and half the smallest subnormal about e^-745.13, so 800
  // must overflow and -800 must vanish, while -745 below still rounds up to the smallest
  // subnormal.
  EXPECT_EQ(Exponential(800.0), infinity);
  EXPECT_EQ(Exponential(-800.0), 0.0);
  EXPECT_TRUE(std::isnan(Exponential(std::numeric_limits<double>::quiet_NaN())));
  // The smallest subnormal and the largest double are reached, not cut short.
  EXPECT_GT(Exponential(-745.0), 0.0);
  EXPECT_LT(Exponential(709.7), infinity);
}

TEST(ReproducibleMath, CosineAndSineRefuseOnlyWhatIsNotFinite) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  for (const double x : {infinity, -infinity, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(Cosine(x))) << x;
    EXPECT_TRUE(std::isnan(Sine(x))) << x;
  }
  // Only the bound is asked for, which a NaN would fail too. 2^63 and 2^64 are the first values
  // past the signed and unsigned 64-bit integers.
  for (const double x : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                         0x1p63, 0x1p64, 1e300}) {
    EXPECT_LE(std::fabs(Cosine(x)), 1.0) << x;
    EXPECT_LE(std::fabs(Sine(x)), 1.0) << x;
  }
}

// -0.0 == 0.0 holds, so the zeros need signbit. For the smallest subnormal x, the x^3 / 6 that
// sine takes off is far below half a unit, so x itself comes back.
TEST(ReproducibleMath, SineKeepsTheSignOfZeroAndOfTheSmallest) {
  EXPECT_TRUE(std::signbit(Sine(-0.0)));
  EXPECT_FALSE(std::signbit(Sine(0.0)));
  EXPECT_EQ(Cosine(-0.0), 1.0);
  const double smallest = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(Sine(smallest), smallest);
  EXPECT_EQ(Sine(-smallest), -smallest);
}

// Comparing as integers is stricter than ==: it tells -0.0 from 0.0.
TEST(ReproducibleMath, SameBitsAsTheTableWrittenOnLinux) {
  for (const ReproducibleValue& v : ReproducibleValues) {
    const double got = Evaluate(v.function, v.argument);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(v.value))
        << FunctionName(v.function) << " of " << std::hexfloat << v.argument << " gives " << got
        << ", the table has " << v.value;
  }
}

TEST(ReproducibleMath, SquareRootOfExactSquaresAndSpecialValues) {
  // Each square is exact, so the root must be too: 94906265 squared is just under 2^53, 2^-537
  // squared is the smallest subnormal and 2^511 squared is 2^1022.
  for (const double root : {0.0, 1.0, 3.0, 0x1p-537, 94906265.0, 0x1p511})
    EXPECT_EQ(SquareRoot(root * root), root) << std::hexfloat << root;
  EXPECT_EQ(SquareRoot(2.0), 0x1.6a09e667f3bcdp+0);  // sqrt 2 = 1.6a09e667f3bcc908...
  EXPECT_TRUE(std::signbit(SquareRoot(-0.0)));
  EXPECT_TRUE(std::isnan(SquareRoot(-1.0)));
  EXPECT_EQ(SquareRoot(std::numeric_limits<double>::infinity()),
            std::numeric_limits<double>::infinity());
}

}  // namespace
