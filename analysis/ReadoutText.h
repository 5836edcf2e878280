// The number format of every readout and table of the test module, and the lines of its FFT
// table.
#pragma once

#include <string>
#include <vector>

#include "analysis/Constants.h"

namespace analysis {

// Fixed point with 2 decimals, right-aligned in 7 characters; a longer text is not cut.
std::string RealToText(double x);

// The readout of one bin of the spectrum beside the plot: its frequency rounded to a whole Hz,
// " Hz ", its level rounded to a whole dB and " dB SPL". The bin lies in 0 to HighestBin.
std::string MeasuredBinReadout(const SignalArray& spectrum, int bin, double binWidth);

// One line per bin from 0 to HighestBin - 1: its frequency, " Hz ", " ", its level and "dB SPL".
std::vector<std::string> FftTableLines(const SignalArray& spectrum, double binWidth);

}  // namespace analysis
