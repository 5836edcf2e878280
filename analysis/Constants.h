// The numbers the test module's reading of a recording is built on: the sizes of its arrays and
// the scale from recorded words to levels in dB SPL. Every user of the arithmetic (the programs,
// the tests, the benchmarks) takes them from here.
#pragma once

#include <array>

namespace analysis {

// Slots 0 to 8200 of every signal array.
inline constexpr int SignalSlots = 8201;
using SignalArray = std::array<double, SignalSlots>;

// The transform's length; its levels cover bins 0 to HighestBin.
inline constexpr int TransformLength = 8192;
inline constexpr int HighestBin = TransformLength / 2;

// The device records at this rate: bin i of the transform lies at i * BinWidthHz.
inline constexpr double SampleRateHz = 24000.0;
inline constexpr double BinWidthHz = SampleRateHz / TransformLength;

// A peak of the time signal reads as the pressure peak * TimeFullScaleVolts / TimeFullScaleCounts.
inline constexpr double TimeFullScaleVolts = 10.0;
inline constexpr double TimeFullScaleCounts = 32768.0;

// Every recorded value is scaled by this once its microphone's mean is removed.
inline constexpr double RecordedSampleScale = 2000.0;

// A normalized bin magnitude m reads
//   SpectrumToDbSpl(m * RootTwoToFourFigures * HannNoiseBandwidthBins / WordRangeInThousands)
//     + LevelOffset,
// multiplied and divided in that order. The factors are the design's as written, rounded as it
// rounds them: changing one to its exact value would move every level.
// The square root of two, to four figures.
inline constexpr double RootTwoToFourFigures = 1.414;
// The Hann window's equivalent noise bandwidth: 1.5 bins.
inline constexpr double HannNoiseBandwidthBins = 1.5;
// The range of a 32-bit recorded word, 2^32 = 4294967296, in thousands to four figures.
inline constexpr double WordRangeInThousands = 4295000.0;
inline constexpr double LevelOffset = 6.0;
// The divisor of the level spectrum's dB SPL conversion.
inline constexpr double SpectrumMicSensitivity = 2000.0;

// x reads 20 log10(x / sensitivity / ReferencePressure) dB SPL, or FloorLevel where that ratio is
// below FloorRatio.
inline constexpr double ReferencePressure = 0.00002;
inline constexpr double FloorRatio = 0.001;
inline constexpr double FloorLevel = -100.0;
// The lowest level a bin of the spectrum can read: the floor plus the offset.
inline constexpr double SpectrumFloorLevel = FloorLevel + LevelOffset;

// The time signal's peak is taken over slots 1 to TimePeakSlots.
inline constexpr int TimePeakSlots = 819;

}  // namespace analysis
