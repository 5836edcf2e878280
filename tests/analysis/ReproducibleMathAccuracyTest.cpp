// The analysis's own elementary functions against MPFR's correctly rounded values: within one
// unit in the last place over the whole range of doubles, the hardest angles included (those
// nearest a multiple of pi / 2), and the square root exact. MPFR is there on the build machine
// only; a cross-build checks the bits of ReproducibleBits.inc instead, whose values are checked
// here.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/Constants.h"
#include "analysis/ReproducibleMath.h"
#include "tests/analysis/ReproducibleBits.h"

using namespace analysis;
using namespace reproduciblebits;

namespace {

// Enough bits for the true value to decide a double's last place many times over; MPFR reduces
// large angles itself, exactly.
constexpr mpfr_prec_t OraclePrecision = 160;

// An MPFR number that frees itself.
class Real {
 public:
  explicit Real(mpfr_prec_t precision = OraclePrecision) { mpfr_init2(value_, precision); }
  ~Real() { mpfr_clear(value_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

using Oracle = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

Oracle OracleOf(Function f) {
  switch (f) {
    case Function::Cosine:
      return mpfr_cos;
    case Function::Sine:
      return mpfr_sin;
    case Function::NaturalLog:
      return mpfr_log;
    case Function::Log10:
      return mpfr_log10;
    case Function::Exponential:
      return mpfr_exp;
  }
  return nullptr;
}

// How far `got` lies from f(x), in units of the last place of the double nearest f(x) (the
// smallest subnormal's below the normal range).
double UlpsFromTrue(Function f, double x, double got) {
  Real argument, exact, difference;
  mpfr_set_d(argument.get(), x, MPFR_RNDN);
  OracleOf(f)(exact.get(), argument.get(), MPFR_RNDN);
  const double nearest = mpfr_get_d(exact.get(), MPFR_RNDN);
  int exponent = 0;
  std::frexp(nearest, &exponent);
  const double ulp = std::ldexp(1.0, std::max(exponent - DBL_MANT_DIG, DBL_MIN_EXP - DBL_MANT_DIG));
  mpfr_sub_d(difference.get(), exact.get(), got, MPFR_RNDN);
  mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
  mpfr_div_d(difference.get(), difference.get(), ulp, MPFR_RNDN);
  return mpfr_get_d(difference.get(), MPFR_RNDN);
}

// The worst error over the arguments, with where it occurs.
void ExpectWithinOneUlp(Function f, const std::vector<double>& arguments) {
  double worst = 0.0;
  double worstArgument = 0.0;
  for (const double x : arguments) {
    const double ulps = UlpsFromTrue(f, x, Evaluate(f, x));
    if (!(ulps <= worst)) {  // a NaN counts as worst
      worst = ulps;
      worstArgument = x;
    }
  }
  EXPECT_LE(worst, 1.0) << "at " << std::hexfloat << worstArgument;
}

std::vector<double> WithNegatives(std::vector<double> values) {
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  return values;
}

// Every double's neighbourhood of `reach` doubles on either side.
std::vector<double> Neighbourhoods(const std::vector<double>& centres, int reach) {
  std::vector<double> values;
  for (const double centre : centres) {
    double below = centre, above = centre;
    values.push_back(centre);
    for (int i = 0; i < reach; ++i) {
      below = std::nextafter(below, -std::numeric_limits<double>::infinity());
      above = std::nextafter(above, std::numeric_limits<double>::infinity());
      values.push_back(below);
      values.push_back(above);
    }
  }
  return values;
}

// The double nearest q pi / 2: there the reduction cancels most, and is hardest.
double NearestToQuarterTurns(double q) {
  Real turns(std::numeric_limits<double>::max_exponent + 4 * OraclePrecision);
  mpfr_const_pi(turns.get(), MPFR_RNDN);
  mpfr_mul_d(turns.get(), turns.get(), q, MPFR_RNDN);
  mpfr_div_2ui(turns.get(), turns.get(), 1, MPFR_RNDN);
  return mpfr_get_d(turns.get(), MPFR_RNDN);
}

// The angles the window and the transform take, and others across [-pi, 2 pi].
std::vector<double> AnalysisAngles() {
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

// The named hard cases, the neighbourhoods of the nearest doubles to many multiples of pi / 2
// (every one up to and past the end of the first reduction, those around 2^20 pi / 2, and a
// spread to the largest doubles), and angles spread evenly in their logarithm over all doubles.
std::vector<double> AllAngles() {
  std::vector<double> angles = {
      0.0,
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min() / 3,
      std::nextafter(std::numeric_limits<double>::min(), 0.0),
      std::numeric_limits<double>::min(),
      0x1p-26,
      1e6,
      0x1p60,
      1e22,
      1e300,
      0x1.6ac5b262ca1ffp+849,  // the double nearest a multiple of pi / 2, relative to its size
      DBL_MAX,
  };
  for (const double limit : {0x1p10, 0x1p20, 0x1p53})
    for (const double x : Neighbourhoods({limit}, 4)) angles.push_back(x);
  std::vector<double> nearMultiples;
  for (int q = 1; q <= 700; ++q) nearMultiples.push_back(NearestToQuarterTurns(q));
  for (int q = -200; q <= 200; ++q) nearMultiples.push_back(NearestToQuarterTurns(0x1p20 + q));
  std::mt19937_64 random(4);
  std::uniform_real_distribution<double> logQuarterTurns(0.0, 1022.0);
  for (int i = 0; i < 1000; ++i)
    nearMultiples.push_back(NearestToQuarterTurns(std::floor(std::exp2(logQuarterTurns(random)))));
  for (const double x : Neighbourhoods(nearMultiples, 2)) angles.push_back(x);
  std::uniform_real_distribution<double> logAngle(-1074.0, 1024.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::exp2(logAngle(random));
    if (std::isfinite(x)) angles.push_back(x);
  }
  std::uniform_real_distribution<double> moderate(0.0, 0x1p21);
  for (int i = 0; i < 10000; ++i) angles.push_back(moderate(random));
  return WithNegatives(angles);
}

// Positive numbers over the whole range of doubles, evenly spread in their logarithm, the
// subnormals and the neighbourhood of 1.
std::vector<double> PositiveNumbers() {
  std::vector<double> numbers = {std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(), DBL_MAX};
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> exponent(-1074.0, 1024.0);
  std::uniform_real_distribution<double> nearOne(0.5, 2.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::exp2(exponent(random));
    if (std::isfinite(x) && x > 0.0) numbers.push_back(x);
    numbers.push_back(nearOne(random));
  }
  return numbers;
}

std::vector<double> Exponents() {
  std::vector<double> exponents = {-745.0, -708.0, 709.7};
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> wide(-745.0, 709.7);  // subnormal to largest results
  std::uniform_real_distribution<double> narrow(-20.0, 5.0);   // the distortion's levels
  for (int i = 0; i < 20000; ++i) {
    exponents.push_back(wide(random));
    exponents.push_back(narrow(random));
  }
  return exponents;
}

TEST(ReproducibleMathAccuracy, CosineAndSineOfTheAnalysisAngles) {
  const std::vector<double> angles = AnalysisAngles();
  for (const Function f : {Function::Cosine, Function::Sine}) {
    SCOPED_TRACE(FunctionName(f));
    ExpectWithinOneUlp(f, angles);
  }
}

TEST(ReproducibleMathAccuracy, CosineAndSineOfEveryFiniteAngle) {
  const std::vector<double> angles = AllAngles();
  for (const Function f : {Function::Cosine, Function::Sine}) {
    SCOPED_TRACE(FunctionName(f));
    ExpectWithinOneUlp(f, angles);
  }
}

TEST(ReproducibleMathAccuracy, LogarithmsAndExponential) {
  const std::vector<double> positive = PositiveNumbers();
  for (const Function f : {Function::NaturalLog, Function::Log10}) {
    SCOPED_TRACE(FunctionName(f));
    ExpectWithinOneUlp(f, positive);
  }
  SCOPED_TRACE("Exponential");
  ExpectWithinOneUlp(Function::Exponential, Exponents());
}

TEST(ReproducibleMathAccuracy, TheBitsTableIsWithinOneUlp) {
  for (const ReproducibleValue& v : ReproducibleValues) {
    EXPECT_LE(UlpsFromTrue(v.function, v.argument, v.value), 1.0)
        << FunctionName(v.function) << " of " << std::hexfloat << v.argument;
  }
}

TEST(ReproducibleMathAccuracy, SquareRootIsCorrectlyRounded) {
  std::vector<double> numbers = PositiveNumbers();
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> magnitudes(0.0, 0x1p40);  // squared magnitudes' range
  for (int i = 0; i < 20000; ++i) numbers.push_back(magnitudes(random));
  int wrong = 0;
  for (const double x : numbers) {
    Real argument, exact(DBL_MANT_DIG);  // rounded once, to a double's precision
    mpfr_set_d(argument.get(), x, MPFR_RNDN);
    mpfr_sqrt(exact.get(), argument.get(), MPFR_RNDN);
    if (SquareRoot(x) != mpfr_get_d(exact.get(), MPFR_RNDN) && ++wrong <= 5)
      ADD_FAILURE() << "sqrt " << std::hexfloat << x;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
