// The microphones' noise: a seeded, platform-independent pseudo-random sequence of roughly
// normal values of unit variance.
#pragma once

#include <cstdint>

namespace quorva_sim {

class NoiseSource {
 public:
  explicit NoiseSource(std::uint64_t seed) : state_(seed) {}

  // The sum of four uniform values on [-0.5, 0.5), scaled to unit variance.
  double Next();

 private:
  std::uint64_t NextBits();  // SplitMix64
  double NextUniform();      // on [-0.5, 0.5)

  std::uint64_t state_;
};

}  // namespace quorva_sim
