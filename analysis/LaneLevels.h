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

// Log10 of each lane. Lanes of positive normal numbers take their exponent and mantissa from
// their bits, as frexp splits them; a set with any other lane (0, below 0, subnormal, infinite,
// NaN) goes through the scalar function lane by lane.
template <typename V>
LANES_INLINE void Log10Lanes(V& result, const V& x) {
  using namespace logsteps;
  using Longs = MaskOf<V>;
  const Longs bits = reinterpret_cast<Longs>(x);
  // Positive normal numbers are the doubles whose bits, read as integers, have the sign clear
  // and lie between those of the least and of the greatest; any other lane makes one of the
  // three terms negative (on the vectors: comparisons of lanes the compiler takes lane by lane).
  const Longs magnitudeBits = bits & std::numeric_limits<std::int64_t>::max();
  if (AnyLaneNegative(bits | (magnitudeBits - LeastNormalBits) |
                      (GreatestFiniteBits - magnitudeBits))) {
    for (int lane = 0; lane < LanesOf<V>; ++lane) result[lane] = Log10(x[lane]);
    return;
  }
  const Longs mantissa = bits & MantissaMask;
  // -1 where the mantissa is doubled into [SqrtHalf, 1) and its exponent lowered by one.
  const Longs doubled = mantissa < SqrtHalfMantissa;
  const Longs reducedBits = mantissa | ((HalfBiasedExponent - doubled) << MantissaBits);
  const Longs exponent = (bits >> MantissaBits) - HalfBiasedExponent + doubled;
  const V e =
      reinterpret_cast<V>(exponent + std::bit_cast<std::int64_t>(IntegerMagic)) - IntegerMagic;
  const V m = reinterpret_cast<V>(reducedBits);
  LogOfReduced<V> log;
  LogOnePlus(log, m - 1.0);
  Log10OfParts(result, e, log);
}

// BinMagnitudeToDbSpl of each lane.
template <typename V>
LANES_INLINE void BinMagnitudesToDbSpl(V& levels, const V& magnitudes) {
  const V r = magnitudes * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands /
              SpectrumMicSensitivity / ReferencePressure;
  const MaskOf<V> floor = r < FloorRatio;
  V one, floorLevel;
  SplatLanes(one, 1.0);
  SplatLanes(floorLevel, FloorLevel);
  // Floor lanes take the logarithm of 1 instead, and then the floor.
  V log;
  Log10Lanes(log, floor ? one : r);
  const V level = 20.0 * log;
  levels = (floor ? floorLevel : level) + LevelOffset;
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
