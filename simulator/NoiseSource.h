// The microphones' noise: a seeded, platform-independent pseudo-random sequence of roughly
// normal values of unit variance. Defined here so that a recording's loop, which draws four
// uniform values for every word, has them inline.
#pragma once

#include <cmath>
#include <cstdint>

namespace quorva_sim {

class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) : state_(seed) {}

  // The sum of four uniform values on [-0.5, 0.5), scaled to unit variance.
  double Next() {
    double sum = 0.0;
    for (int i = 0; i < UniformTerms; ++i) sum += NextUniform();
    return sum * scale_;
  }

 private:
  static constexpr int UniformTerms = 4;
  // A uniform value on [-0.5, 0.5) has variance 1/12.
  static constexpr double UniformVariance = 1.0 / 12.0;
  static constexpr int MantissaBits = 53;
  // 2^-MantissaBits: a power of two, so that the product below is exact, as ldexp would be.
  static constexpr double UnitOfTopBits = 1.0 / static_cast<double>(1ULL << MantissaBits);

  // SplitMix64
  std::uint64_t NextBits() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // On [-0.5, 0.5). The top bits are below 2^53, so the signed conversion, a single instruction
  // where the unsigned one is several, gives the same value.
  double NextUniform() {
    const auto topBits = static_cast<std::int64_t>(NextBits() >> (64 - MantissaBits));
    return static_cast<double>(topBits) * UnitOfTopBits - 0.5;
  }

  std::uint64_t state_;
  double scale_ = 1.0 / std::sqrt(UniformTerms * UniformVariance);
};

}  // namespace quorva_sim
