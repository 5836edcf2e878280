// Levels in dB SPL, and the power that undoes them.
#pragma once

namespace analysis {

// Decibels of a decade of an amplitude (pressure) ratio: a level is 20 * log10 of the ratio.
inline constexpr double AmplitudeDecibels = 20.0;

// 20 * log10(x / sensitivity / ReferencePressure), or FloorLevel where that ratio is below
// FloorRatio.
double PressureToDbSpl(double x, double sensitivity);

// PressureToDbSpl with the level spectrum's sensitivity, SpectrumMicSensitivity.
double SpectrumToDbSpl(double x);

// The level in dB SPL of a normalized bin magnitude of the transform.
double BinMagnitudeToDbSpl(double magnitude);

// base to the power exponent, as exp(exponent * ln(base)).
double PowerOf(double base, double exponent);

}  // namespace analysis
