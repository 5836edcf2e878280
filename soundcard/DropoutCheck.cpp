#include "soundcard/DropoutCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace quorva_soundcard {
namespace {

// The constant and each output channel's sine and quadrature.
constexpr std::size_t MostBasis = 1 + 2 * ChannelCount;
// A basis vector left with less than this of its energy by the ones before it adds nothing
// (both channels playing one frequency).
constexpr double DependentEnergy = 1e-6;

double Dot(std::span<const double> a, std::span<const double> b) {
  double sum = 0.0;
  for (std::size_t n = 0; n < a.size(); ++n) sum += a[n] * b[n];
  return sum;
}

// The least-squares fit of `samples` to the tones played over the frames [first, first+count):
// the whole fit and its part without the constant.
struct Fit {
  std::vector<double> whole, tone;
};

Fit FitToTones(const RecordingSignal& signal, int input, std::size_t first, std::size_t count) {
  std::array<std::vector<double>, MostBasis> basis;
  std::size_t kept = 0;
  std::vector<double> vector(count);
  for (std::size_t component = 0; component < MostBasis; ++component) {
    for (std::size_t n = 0; n < count; ++n) {
      vector[n] = component == 0
                      ? 1.0
                      : signal.played[((first + n) * ChannelCount + (component - 1) / 2) * 2 +
                                      (component - 1) % 2];
    }
    const double energy = Dot(vector, vector);
    if (energy == 0.0) continue;
    // Modified Gram-Schmidt: orthogonal to the ones kept, then of unit energy.
    for (std::size_t k = 0; k < kept; ++k) {
      const double along = Dot(basis[k], vector);
      for (std::size_t n = 0; n < count; ++n) vector[n] -= along * basis[k][n];
    }
    const double left = Dot(vector, vector);
    if (left <= DependentEnergy * energy) continue;
    const double scale = 1.0 / std::sqrt(left);
    basis[kept].resize(count);
    for (std::size_t n = 0; n < count; ++n) basis[kept][n] = vector[n] * scale;
    ++kept;
  }
  std::vector<double> samples(count);
  for (std::size_t n = 0; n < count; ++n) {
    samples[n] = signal.recorded[(first + n) * ChannelCount + static_cast<std::size_t>(input)];
  }
  Fit fit{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0)};
  for (std::size_t k = 0; k < kept; ++k) {
    const double along = Dot(basis[k], samples);
    // The constant is the first kept vector; the tones are orthogonal to it.
    std::vector<double>& part = k == 0 ? fit.whole : fit.tone;
    for (std::size_t n = 0; n < count; ++n) part[n] += along * basis[k][n];
  }
  for (std::size_t n = 0; n < count; ++n) fit.whole[n] += fit.tone[n];
  return fit;
}

double ResidualEnergy(const RecordingSignal& signal, int input, std::size_t first,
                      std::span<const double> fitted) {
  double sum = 0.0;
  for (std::size_t n = 0; n < fitted.size(); ++n) {
    const double left =
        signal.recorded[(first + n) * ChannelCount + static_cast<std::size_t>(input)] - fitted[n];
    sum += left * left;
  }
  return sum;
}

// The blocks' first frames and lengths from `from` on; the last block takes the frames left.
std::vector<std::pair<std::size_t, std::size_t>> Blocks(std::size_t from, std::size_t frames) {
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  for (std::size_t first = from; first + CheckBlockFrames <= frames; first += CheckBlockFrames) {
    blocks.emplace_back(first, CheckBlockFrames);
  }
  if (blocks.empty()) return blocks;
  blocks.back().second = frames - blocks.back().first;
  return blocks;
}

// Whether the tones stand far enough above the input's noise to check it: each block fitted on
// its own, the median of its noise over its tone.
bool Checkable(const RecordingSignal& signal, int input,
               const std::vector<std::pair<std::size_t, std::size_t>>& blocks) {
  std::vector<double> ratios;
  for (const auto& [first, count] : blocks) {
    const Fit own = FitToTones(signal, input, first, count);
    const double tone = Dot(own.tone, own.tone);
    // A block with no tone at all (muted, or nothing played) tells nothing of the noise.
    if (tone == 0.0) continue;
    ratios.push_back(ResidualEnergy(signal, input, first, own.whole) / tone);
  }
  if (ratios.empty()) return false;
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle <= CheckableRatio;
}

}  // namespace

std::optional<SignalBreak> FindSignalBreak(const RecordingSignal& signal) {
  const std::size_t frames = signal.recorded.size() / ChannelCount;
  // Judged once the tones have settled.
  const std::size_t from = std::min(signal.settlingFrames, frames);
  const auto blocks = Blocks(from, frames);
  for (int input = 0; input < ChannelCount; ++input) {
    if (!Checkable(signal, input, blocks)) continue;
    const Fit whole = FitToTones(signal, input, from, frames - from);
    for (const auto& [first, count] : blocks) {
      const std::span<const double> fitted(whole.whole.data() + (first - from), count);
      const std::span<const double> tone(whole.tone.data() + (first - from), count);
      const double toneEnergy = Dot(tone, tone);
      const double departure = ResidualEnergy(signal, input, first, fitted);
      if (departure > BreakRatio * toneEnergy) {
        return SignalBreak{input + 1, first, count,
                           10.0 * std::log10(departure / std::max(toneEnergy, 1e-300))};
      }
    }
  }
  return std::nullopt;
}

std::string BreakText(const SignalBreak& signalBreak) {
  char departure[32];
  std::snprintf(departure, sizeof departure, "%+.1f", signalBreak.departureDb);
  return "the input breaks off from the tones played (input " +
         std::to_string(signalBreak.input) + ", pairs " + std::to_string(signalBreak.firstFrame) +
         " to " + std::to_string(signalBreak.firstFrame + signalBreak.frames - 1) + " depart " +
         departure + " dB from the tone)";
}

std::string TroubleText(unsigned trouble) {
  std::string text;
  const auto add = [&](unsigned bit, const char* name) {
    if ((trouble & bit) == 0) return;
    text += (text.empty() ? "" : ", ");
    text += name;
  };
  add(InputUnderflow, "input underflow");
  add(InputOverflow, "input overflow");
  add(OutputUnderflow, "output underflow");
  add(OutputOverflow, "output overflow");
  add(StaleInput, "stale input");
  return text;
}

}  // namespace quorva_soundcard
