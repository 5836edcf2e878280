#include "soundcard/DropoutCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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

// A blend of what was played: the constant first, then each output channel's sine and
// quadrature; the input as the loop makes it of them.
using Relation = std::array<double, MostBasis>;

double Played(const RecordingSignal& signal, std::size_t component, std::size_t frame) {
  return component == 0
             ? 1.0
             : signal
                   .played[(frame * ChannelCount + (component - 1) / 2) * 2 + (component - 1) % 2];
}

double Recorded(const RecordingSignal& signal, int input, std::size_t frame) {
  return signal.recorded[frame * ChannelCount + static_cast<std::size_t>(input)];
}

// The least-squares relation of the input to what was played over the frames
// [first, first+count).
Relation FitRelation(const RecordingSignal& signal, int input, std::size_t first,
                     std::size_t count) {
  // Modified Gram-Schmidt: each kept vector orthogonal to the ones before and of unit energy,
  // with the blend of the components it is made of.
  std::array<std::vector<double>, MostBasis> basis;
  std::array<Relation, MostBasis> blendOf{};
  std::size_t kept = 0;
  std::vector<double> vector(count);
  for (std::size_t component = 0; component < MostBasis; ++component) {
    for (std::size_t n = 0; n < count; ++n) vector[n] = Played(signal, component, first + n);
    const double energy = Dot(vector, vector);
    if (energy == 0.0) continue;
    Relation blend{};
    blend[component] = 1.0;
    for (std::size_t k = 0; k < kept; ++k) {
      const double along = Dot(basis[k], vector);
      for (std::size_t n = 0; n < count; ++n) vector[n] -= along * basis[k][n];
      for (std::size_t c = 0; c < MostBasis; ++c) blend[c] -= along * blendOf[k][c];
    }
    const double left = Dot(vector, vector);
    if (left <= DependentEnergy * energy) continue;
    const double scale = 1.0 / std::sqrt(left);
    basis[kept].resize(count);
    for (std::size_t n = 0; n < count; ++n) basis[kept][n] = vector[n] * scale;
    for (std::size_t c = 0; c < MostBasis; ++c) blendOf[kept][c] = blend[c] * scale;
    ++kept;
  }
  std::vector<double> samples(count);
  for (std::size_t n = 0; n < count; ++n) samples[n] = Recorded(signal, input, first + n);
  Relation relation{};
  for (std::size_t k = 0; k < kept; ++k) {
    const double along = Dot(basis[k], samples);
    for (std::size_t c = 0; c < MostBasis; ++c) relation[c] += along * blendOf[k][c];
  }
  return relation;
}

// A block's energy left beside a relation, and the energy of the tones in the relation there.
struct Departure {
  double left = 0.0, tone = 0.0;
  bool Broken() const { return left > BreakRatio * tone; }
};

Departure Depart(const RecordingSignal& signal, int input, const Relation& relation,
                 std::size_t first, std::size_t count) {
  Departure departure;
  for (std::size_t n = first; n < first + count; ++n) {
    double tone = 0.0;
    for (std::size_t c = 1; c < MostBasis; ++c) tone += relation[c] * Played(signal, c, n);
    const double left = Recorded(signal, input, n) - relation[0] - tone;
    departure.left += left * left;
    departure.tone += tone * tone;
  }
  return departure;
}

// The blocks of a recording of `frames` frames: CheckBlockFrames each from its start, and where
// frames are left over, one more that ends at its end (overlapping the one before), so that the
// last frames weigh as much as any.
std::vector<std::size_t> Blocks(std::size_t frames) {
  std::vector<std::size_t> firsts;
  for (std::size_t first = 0; first + CheckBlockFrames <= frames; first += CheckBlockFrames) {
    firsts.push_back(first);
  }
  if (!firsts.empty() && firsts.back() + CheckBlockFrames < frames) {
    firsts.push_back(frames - CheckBlockFrames);
  }
  return firsts;
}

// Whether the tones stand far enough above the input's noise to check it: each block fitted on
// its own, the median of its noise over its tone.
bool Checkable(const RecordingSignal& signal, int input, const std::vector<std::size_t>& blocks) {
  std::vector<double> ratios;
  for (const std::size_t first : blocks) {
    const Relation own = FitRelation(signal, input, first, CheckBlockFrames);
    const Departure noise = Depart(signal, input, own, first, CheckBlockFrames);
    // A block with no tone at all (muted, or nothing played) tells nothing of the noise.
    if (noise.tone == 0.0) continue;
    ratios.push_back(noise.left / noise.tone);
  }
  if (ratios.empty()) return false;
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle <= CheckableRatio;
}

SignalBreak BreakAt(int input, std::size_t first, const Departure& departure) {
  return SignalBreak{
      input + 1, static_cast<std::ptrdiff_t>(first) - static_cast<std::ptrdiff_t>(HeadFrames),
      CheckBlockFrames, 10.0 * std::log10(departure.left / std::max(departure.tone, 1e-300))};
}

}  // namespace

std::optional<SignalBreak> FindSignalBreak(const RecordingSignal& signal) {
  const std::size_t frames = signal.recorded.size() / ChannelCount;
  const auto blocks = Blocks(frames);
  for (int input = 0; input < ChannelCount; ++input) {
    if (!Checkable(signal, input, blocks)) continue;
    const Relation relation = FitRelation(signal, input, 0, frames);
    for (const std::size_t first : blocks) {
      const Departure departure = Depart(signal, input, relation, first, CheckBlockFrames);
      if (departure.Broken()) return BreakAt(input, first, departure);
    }
  }
  return std::nullopt;
}

std::string BreakText(const SignalBreak& signalBreak) {
  char departure[32];
  std::snprintf(departure, sizeof departure, "%+.1f", signalBreak.departureDb);
  const auto frames = static_cast<std::ptrdiff_t>(signalBreak.frames);
  const std::string where =
      signalBreak.firstFrame < 0
          ? "the " + std::to_string(-signalBreak.firstFrame) + " frames before the first pair"
          : "pairs " + std::to_string(signalBreak.firstFrame) + " to " +
                std::to_string(signalBreak.firstFrame + frames - 1);
  return "the input breaks off from the tones played (input " + std::to_string(signalBreak.input) +
         ", " + where + " depart " + departure + " dB from the tone)";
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
