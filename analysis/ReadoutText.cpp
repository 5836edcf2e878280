/*
 * Turns spectrum bins into display text, taking a bin's frequency as its index times binWidth; the
 * single readout rounds to whole numbers, while the table goes through RealToText.
 */
#include "analysis/ReadoutText.h"

#include <cstddef>

#include "conversions/Conversions.h"

using conversions::FormatFixed;
using conversions::IntToStr;
using conversions::RoundToInt;

namespace analysis {
namespace {

constexpr int RealTextDecimals = 2;
constexpr int RealTextWidth = 7;

}  // namespace

std::string RealToText(double x) { return FormatFixed(x, RealTextDecimals, RealTextWidth); }

std::string MeasuredBinReadout(const SignalArray& spectrum, int bin, double binWidth) {
  // A negative bin becomes a huge index in the cast, so at() rejects it like one past the end.
  return IntToStr(RoundToInt(bin * binWidth)) + " Hz " +
         IntToStr(RoundToInt(spectrum.at(static_cast<std::size_t>(bin)))) + " dB SPL";
}

std::vector<std::string> FftTableLines(const SignalArray& spectrum, double binWidth) {
  std::vector<std::string> lines;
  lines.reserve(HighestBin);
  for (int i = 0; i < HighestBin; ++i)
    lines.push_back(RealToText(i * binWidth) + " Hz " + " " + RealToText(spectrum[i]) + "dB SPL");
  return lines;
}

}  // namespace analysis
