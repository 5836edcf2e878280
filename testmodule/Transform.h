// The windowed FFT of one recording and its level spectrum in dB SPL.
#pragma once

#include <cstdint>

#include "testmodule/ProgramState.h"

// Windows slots 0 to TransformLength - 1 of AnalysisData, transforms them in place with Spectrum
// as the imaginary part, and leaves in Spectrum the level in dB SPL of bins 0 to HighestBin and
// the linear magnitude of bins HighestBin + 1 to TransformLength - 1; AnalysisData keeps the real
// parts. Slots from TransformLength on are neither read nor written. Sets MicSensitivity.
void ComputeLevelSpectrum();

// The same on the given arrays, so that the arithmetic can be driven on any placement in memory.
void ComputeLevelSpectrum(SignalArray& samples, SignalArray& spectrum);

// Weights slots 0 to n - 1 in place with the Hann window of phase k - 1: slot 1 gets weight 0,
// slot n / 2 + 1 weight 1. An n of 0 or less does nothing; n is at most SignalSlots.
void ApplyHannWindow(std::int16_t n, SignalArray& data);

// The two steps, in this order, of the forward transform of slots 0 to n - 1 of (re, im),
// divided by n: X[k] = (1 / n) * sum of x[j] * e^(-2 pi i k j / n). n is a power of two, at most
// TransformLength.
void BitReverseOrder(SignalArray& re, SignalArray& im, int n);
void ButterflyStages(SignalArray& re, SignalArray& im, int n);

// The level in dB SPL of a scaled bin magnitude; -100.0 below the floor ratio. Sets
// MicSensitivity to 2000.0 first.
double SpectrumToDbSpl(double x);
