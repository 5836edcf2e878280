/*
 * Makes a repeatable noise sequence from one 64-bit state. Every call of Next advances that state
 * four times, so the values depend only on the seed and the number of calls before.
 */
#include "simulator/NoiseSource.h"

#include <cmath>

namespace quorva_sim {
namespace {

constexpr int UniformTerms = 4;
// A uniform value on [-0.5, 0.5) has variance 1/12.
constexpr double UniformVariance = 1.0 / 12.0;
constexpr int MantissaBits = 53;

}  // namespace

std::uint64_t NoiseSource::NextBits() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double NoiseSource::NextUniform() {
  // Keeps the top 53 bits, which a double holds exactly, so nothing rounds up to 1.
  const double unit =
      std::ldexp(static_cast<double>(NextBits() >> (64 - MantissaBits)), -MantissaBits);
  return unit - 0.5;
}

double NoiseSource::Next() {
  // Four terms have variance 4/12, so the scale is about 1.732 and no value goes beyond about
  // 3.46.
  static const double scale = 1.0 / std::sqrt(UniformTerms * UniformVariance);
  double sum = 0.0;
  for (int i = 0; i < UniformTerms; ++i) sum += NextUniform();
  return sum * scale;
}

}  // namespace quorva_sim
