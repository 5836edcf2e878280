// The analysis's own elementary functions: within one unit in the last place of the true value
// (taken in long double, whose 64-bit significand leaves a double's last bit to spare), and the
// exact values and special cases the analysis relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/ReproducibleMath.h"

using namespace analysis;

namespace {

// How far `got` lies from the true value `exact`, in units of the last place of the double
// nearest it.
double UlpsFrom(double got, long double exact) {
  const double nearest = static_cast<double>(exact);
  const double ulp = std::nextafter(std::fabs(nearest), std::numeric_limits<double>::infinity()) -
                     std::fabs(nearest);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

struct FunctionCase {
  const char* name;
  std::function<double(double)> ours;
  std::function<long double(long double)> exact;
  std::vector<double> arguments;
  // True values below this are checked for their absolute error instead: near the zeros of cos
  // and sin the long double functions of some C libraries (MinGW's, on x87 with its 66-bit pi)
  // reduce the angle too coarsely to tell units in the last place there.
  long double absoluteBelow = 0.0L;
};

// The absolute error allowed below absoluteBelow: far below a unit in the last place of the
// numbers these values are added to, such as the 1 of the window's 1 - cos.
constexpr long double AbsoluteTolerance = 0x1p-60L;
constexpr long double NearZero = 0x1p-8L;

// The angles the window and the transform take, and others across [-pi, 2 pi].
std::vector<double> Angles() {
  std::vector<double> angles;
  for (int k = 0; k < TransformLength; ++k)
    angles.push_back(2.0 * std::numbers::pi * (k - 1) / TransformLength);
  for (int half = 1; half <= TransformLength / 2; half *= 2)
    angles.push_back(std::numbers::pi / half);
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> angle(-std::numbers::pi, 2 * std::numbers::pi);
  for (int i = 0; i < 20000; ++i) angles.push_back(angle(random));
  return angles;
}

// Positive numbers over the whole range of doubles, evenly spread in their logarithm, and the
// neighbourhood of 1.
std::vector<double> PositiveNumbers() {
  std::vector<double> numbers;
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> exponent(-1020.0, 1020.0);
  std::uniform_real_distribution<double> nearOne(0.5, 2.0);
  for (int i = 0; i < 20000; ++i) {
    numbers.push_back(std::exp2(exponent(random)));
    numbers.push_back(nearOne(random));
  }
  return numbers;
}

std::vector<double> Exponents() {
  std::vector<double> exponents;
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> wide(-700.0, 709.0);  // normal results
  std::uniform_real_distribution<double> narrow(-20.0, 5.0);   // the distortion's levels
  for (int i = 0; i < 20000; ++i) {
    exponents.push_back(wide(random));
    exponents.push_back(narrow(random));
  }
  return exponents;
}

TEST(ReproducibleMath, WithinOneUnitInTheLastPlace) {
  const FunctionCase cases[] = {
      {"Cosine", Cosine, [](long double x) { return std::cos(x); }, Angles(), NearZero},
      {"Sine", Sine, [](long double x) { return std::sin(x); }, Angles(), NearZero},
      {"NaturalLog", NaturalLog, [](long double x) { return std::log(x); }, PositiveNumbers()},
      {"Log10", Log10, [](long double x) { return std::log10(x); }, PositiveNumbers()},
      {"Exponential", Exponential, [](long double x) { return std::exp(x); }, Exponents()},
  };
  for (const FunctionCase& c : cases) {
    SCOPED_TRACE(c.name);
    double worst = 0.0;
    double worstArgument = 0.0;
    for (const double x : c.arguments) {
      const long double exact = c.exact(static_cast<long double>(x));
      if (std::fabs(exact) < c.absoluteBelow) {
        EXPECT_LE(std::fabs(c.ours(x) - exact), AbsoluteTolerance) << std::hexfloat << x;
        continue;
      }
      const double ulps = UlpsFrom(c.ours(x), exact);
      if (ulps > worst) {
        worst = ulps;
        worstArgument = x;
      }
    }
    EXPECT_LE(worst, 1.0) << "at " << std::hexfloat << worstArgument;
  }
}

TEST(ReproducibleMath, ExactWhereTheAnalysisNeedsIt) {
  EXPECT_EQ(Cosine(0.0), 1.0);
  EXPECT_EQ(Sine(0.0), 0.0);
  EXPECT_EQ(NaturalLog(1.0), 0.0);
  EXPECT_EQ(Log10(1.0), 0.0);
  EXPECT_EQ(Exponential(0.0), 1.0);
  for (int k = 1; k <= 22; ++k) EXPECT_EQ(Log10(std::pow(10.0, k)), k) << "10^" << k;
}

TEST(ReproducibleMath, SpecialArgumentsGiveWhatTheCLibraryGives) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Log10(0.0), -infinity);
  EXPECT_EQ(NaturalLog(0.0), -infinity);
  EXPECT_TRUE(std::isnan(Log10(-1.0)));
  EXPECT_TRUE(std::isnan(NaturalLog(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(Log10(infinity), infinity);
  EXPECT_EQ(Exponential(800.0), infinity);
  EXPECT_EQ(Exponential(-800.0), 0.0);
  EXPECT_TRUE(std::isnan(Exponential(std::numeric_limits<double>::quiet_NaN())));
  // The smallest subnormal and the largest double are reached, not cut short.
  EXPECT_GT(Exponential(-745.0), 0.0);
  EXPECT_LT(Exponential(709.7), infinity);
}

}  // namespace
