// The decimal logarithm and the level conversion of the spectrum on lanes of doubles
// (DoubleLanes.h), lane for lane the bits of the scalar Log10 (ReproducibleMath.h) and
// BinMagnitudeToDbSpl (Decibels.h). For functions built with WITH_WIDE_VECTORS.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "analysis/Constants.h"
#include "analysis/Decibels.h"
#include "analysis/DoubleLanes.h"
#include "analysis/LaneBatch.h"
#include "analysis/LogarithmSteps.h"
#include "analysis/ReproducibleMath.h"

namespace analysis {

#if defined(__GNUC__)

namespace logsteps {

// The fields of a double's bits.
inline constexpr int MantissaBits = 52;
inline constexpr std::int64_t MantissaMask = (std::int64_t{1} << MantissaBits) - 1;
// The biased exponent of [1/2, 1), where the C library's frexp puts the mantissa.
inline constexpr std::int64_t HalfBiasedExponent = 1022;
// Mantissas below this one lie below SqrtHalf once put into [1/2, 1).
inline constexpr std::int64_t SqrtHalfMantissa =
    static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(SqrtHalf)) & MantissaMask;
// The bits of the least positive normal double and of the greatest finite one.
inline constexpr std::int64_t LeastNormalBits =
    std::bit_cast<std::int64_t>(std::numeric_limits<double>::min());
inline constexpr std::int64_t GreatestFiniteBits =
    std::bit_cast<std::int64_t>(std::numeric_limits<double>::max());
// 1.5 * 2^52: a small whole number added to its bits reads as that number added to it.
inline constexpr double IntegerMagic = 0x1.8p52;

}  // namespace logsteps

// The low word of each lane's bits cleared, as ClearLowWord does on one register.
template <typename V, int K>
LANES_INLINE void ClearLowWord(LaneBatch<V, K>& x) {
  Unrolled<K>([&](auto k) LAMBDA_INLINE { logsteps::ClearLowWord(x.part[k]); });
}

// Log10 of each lane of a batch of registers. Lanes of positive normal numbers take their
// exponent and mantissa from their bits, as frexp splits them; a batch with any other lane (0,
// below 0, subnormal, infinite, NaN) goes through the scalar function lane by lane.
template <typename V, int K>
LANES_INLINE void Log10Lanes(LaneBatch<V, K>& result, const LaneBatch<V, K>& x) {
  using namespace logsteps;
  using Longs = MaskOf<V>;
  Longs outside{};
  LaneBatch<V, K> e, m;
  Unrolled<K>([&](auto k) LAMBDA_INLINE {
    const Longs bits = reinterpret_cast<Longs>(x.part[k]);
    // Positive normal numbers are the doubles whose bits, read as integers, have the sign clear
    // and lie between those of the least and of the greatest; any other lane makes one of the
    // three terms negative (on the vectors: comparisons of lanes the compiler takes lane by
    // lane).
    const Longs magnitudeBits = bits & std::numeric_limits<std::int64_t>::max();
    outside |= bits | (magnitudeBits - LeastNormalBits) | (GreatestFiniteBits - magnitudeBits);
    const Longs mantissa = bits & MantissaMask;
    // -1 where the mantissa is doubled into [SqrtHalf, 1) and its exponent lowered by one.
    const Longs doubled = mantissa < SqrtHalfMantissa;
    const Longs reducedBits = mantissa | ((HalfBiasedExponent - doubled) << MantissaBits);
    const Longs exponent = (bits >> MantissaBits) - HalfBiasedExponent + doubled;
    e.part[k] =
        reinterpret_cast<V>(exponent + std::bit_cast<std::int64_t>(IntegerMagic)) - IntegerMagic;
    m.part[k] = reinterpret_cast<V>(reducedBits);
  });
  if (AnyLaneNegative(outside)) {
    for (int k = 0; k < K; ++k)
      for (int lane = 0; lane < LanesOf<V>; ++lane) result.part[k][lane] = Log10(x.part[k][lane]);
    return;
  }
  LogOfReduced<LaneBatch<V, K>> log;
  LogOnePlus(log, m - 1.0);
  Log10OfParts(result, e, log);
}

// Log10 of each lane of one register.
template <typename V>
LANES_INLINE void Log10Lanes(V& result, const V& x) {
  LaneBatch<V, 1> out;
  Log10Lanes(out, LaneBatch<V, 1>{{x}});
  result = out.part[0];
}

// BinMagnitudeToDbSpl of each lane of a batch of registers.
template <typename V, int K>
LANES_INLINE void BinMagnitudesToDbSpl(LaneBatch<V, K>& levels, const LaneBatch<V, K>& magnitudes) {
  V one, floorLevel;
  SplatLanes(one, 1.0);
  SplatLanes(floorLevel, FloorLevel);
  MaskOf<V> floor[K];
  LaneBatch<V, K> argument;
  Unrolled<K>([&](auto k) LAMBDA_INLINE {
    const V r = magnitudes.part[k] * RootTwoToFourFigures * HannNoiseBandwidthBins /
                WordRangeInThousands / SpectrumMicSensitivity / ReferencePressure;
    floor[k] = r < FloorRatio;
    // Floor lanes take the logarithm of 1 instead, and then the floor.
    argument.part[k] = floor[k] ? one : r;
  });
  LaneBatch<V, K> log;
  Log10Lanes(log, argument);
  Unrolled<K>([&](auto k) LAMBDA_INLINE {
    const V level = 20.0 * log.part[k];
    levels.part[k] = (floor[k] ? floorLevel : level) + LevelOffset;
  });
}

// BinMagnitudeToDbSpl of each lane of one register.
template <typename V>
LANES_INLINE void BinMagnitudesToDbSpl(V& levels, const V& magnitudes) {
  LaneBatch<V, 1> out;
  BinMagnitudesToDbSpl(out, LaneBatch<V, 1>{{magnitudes}});
  levels = out.part[0];
}

#else

LANES_INLINE void Log10Lanes(DoubleLanes& result, const DoubleLanes& x) {
  for (int lane = 0; lane < LaneCount; ++lane) result.lane[lane] = Log10(x.lane[lane]);
}

LANES_INLINE void BinMagnitudesToDbSpl(DoubleLanes& levels, const DoubleLanes& magnitudes) {
  for (int lane = 0; lane < LaneCount; ++lane)
    levels.lane[lane] = BinMagnitudeToDbSpl(magnitudes.lane[lane]);
}

#endif

}  // namespace analysis
