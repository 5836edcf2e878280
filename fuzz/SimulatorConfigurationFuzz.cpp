// The simulator's configuration from any values of its environment variables: no fault, every
// setting within its range, a value that does not parse leaves the default, and the unit the
// settings make has a finite gain on every path at every frequency.
#include <array>
#include <cmath>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "quorvadll/WordScale.h"
#include "simulator/SimulatorControl.h"
#include "simulator/UnitFigures.h"

namespace {

// The order is the layout of the fuzz input: field i is the value of Variables[i]. Moving a name
// changes what a saved input stands for, while a name added at the end, with the size raised,
// leaves the earlier fields as they were.
constexpr std::array<std::string_view, 13> Variables = {
    "QUORVA_SIM_MODEL",     "QUORVA_SIM_SEED",        "QUORVA_SIM_PAIRS",
    "QUORVA_SIM_RX_BYTES",  "QUORVA_SIM_VERSION",     "QUORVA_SIM_TRACE",
    "QUORVA_SIM_PATH_GAIN", "QUORVA_SIM_RESONANCE",   "QUORVA_SIM_DISTORTION",
    "QUORVA_SIM_DEAD_MIC",  "QUORVA_SIM_UNIT_SPREAD", "QUORVA_SIM_CALIBRATOR",
    "QUORVA_SIM_MIC_OFFSET"};

// Frequencies a component can have: 0 Hz to the Nyquist frequency.
constexpr std::array<double, 5> ProbeFrequenciesHz = {0.0, 1.0, 1000.0, 11999.0, 12000.0};

// Both ends count as within. NaN and the infinities fail, so a setting that must also be above
// zero needs a comparison of its own beside this one.
bool Within(double value, double lowest, double highest) {
  return std::isfinite(value) && value >= lowest && value <= highest;
}

void CheckFaults(const quorva_sim::Config& config) {
  constexpr double nyquistHz = quorva_dll::SampleRateHz / 2.0;
  for (const quorva_sim::ChannelFault& fault : config.channelFaults) {
    fuzz::Check(Within(fault.gainDb, -quorva_sim::MostFaultDb, quorva_sim::MostFaultDb),
                "a path's gain within range");
    fuzz::Check(Within(fault.addedSecondHarmonicPercent, 0.0, quorva_sim::MostAddedHarmonicPercent),
                "an added harmonic within range");
    for (const quorva_sim::Resonance& resonance : fault.resonances) {
      // Within takes 0 Hz as inside, so the second comparison shuts it out; a centre exactly at
      // the Nyquist frequency passes.
      fuzz::Check(Within(resonance.centreHz, 0.0, nyquistHz) && resonance.centreHz > 0.0,
                  "a resonance's centre within range");
      fuzz::Check(Within(resonance.gainDb, -quorva_sim::MostFaultDb, quorva_sim::MostFaultDb),
                  "a resonance's gain within range");
      fuzz::Check(Within(resonance.widthOctaves, 0.0, quorva_sim::MostResonanceOctaves) &&
                      resonance.widthOctaves > 0.0,
                  "a resonance's width within range");
    }
  }
  fuzz::Check(!(config.deadMicrophones[0] && config.deadMicrophones[1]),
              "at most one dead microphone");
  fuzz::Check(Within(config.unitSpreadDb, 0.0, quorva_sim::MostUnitSpreadDb),
              "the spread within range");
  fuzz::Check(!(config.calibrators[0] && config.calibrators[1]), "at most one calibrator");
  for (const auto& calibrator : config.calibrators) {
    if (!calibrator) continue;
    fuzz::Check(Within(calibrator->levelDbSpl, 0.0, quorva_sim::MostCalibratorLevelDbSpl),
                "a calibrator's level within range");
    // Stricter than for a resonance's centre: the Nyquist frequency itself is refused here.
    fuzz::Check(calibrator->frequencyHz >= 1 && calibrator->frequencyHz < nyquistHz,
                "a calibrator's frequency below Nyquist");
  }
  for (const double offset : config.microphoneOffsetDb) {
    fuzz::Check(Within(offset, -quorva_sim::MostFaultDb, quorva_sim::MostFaultDb),
                "a microphone's offset within range");
  }
  // Settings that are each within range could still combine to a gain that overflows or is NaN, so
  // the whole unit is built and probed after the single checks.
  const quorva_sim::ModelFigures figures = quorva_sim::UnitFiguresOf(config);
  for (const auto& paths : figures.paths) {
    for (const auto& path : paths) {
      if (!path) continue;
      for (const double frequencyHz : ProbeFrequenciesHz) {
        const double gain = quorva_sim::PathGain(*path, frequencyHz);
        fuzz::Check(std::isfinite(gain) && gain >= 0.0, "a finite gain on every path");
      }
    }
  }
}

}  // namespace

// One lookup feeds both the configuration and the later checks, so what is expected is worked out
// from the very values the reader was given.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fields are the variables' values in turn; a field starting with 0x01 leaves the
  // variable unset.
  const std::vector<std::string> fields = fuzz::Fields(fuzz::Text(data, size));
  // Three cases are kept apart: a field that is missing or starts with 0x01 gives nullopt (unset),
  // an empty field gives an empty value (set), and fields past the last variable are ignored.
  const auto value = [&](std::string_view name) -> std::optional<std::string> {
    for (std::size_t i = 0; i < Variables.size() && i < fields.size(); ++i) {
      if (Variables[i] == name && !fields[i].starts_with('\x01')) return fields[i];
    }
    return std::nullopt;
  };
  const quorva_sim::Config config = quorva_sim::ConfigFromVariables(value);
  // A configuration made from no variables at all, the measure of what a refused value must leave
  // in place.
  const quorva_sim::Config defaults;
  fuzz::Check(
      config.pairsPerRecording >= 0 && config.pairsPerRecording <= quorva_sim::MaxPairsPerRecording,
      "pairs per recording within range");
  fuzz::Check(
      config.model == quorva_sim::Model::Ideal || config.model == quorva_sim::Model::Default,
      "a known model");
  const auto model = value("QUORVA_SIM_MODEL");
  // The match is exact, so "Ideal" or "ideal " must leave the default, as must an unset variable.
  if (!model || (*model != "ideal" && *model != "default"))
    fuzz::Check(config.model == defaults.model, "an unknown model leaves the default");
  if (const auto trace = value("QUORVA_SIM_TRACE"))
    fuzz::Check(config.tracePath == *trace, "the trace path as given");
  // A lone "-" asks for no version text. Another value, even an empty one, must arrive unchanged;
  // an absent versionText would not compare equal to it.
  if (const auto version = value("QUORVA_SIM_VERSION"))
    fuzz::Check(*version == "-" ? !config.versionText : config.versionText == *version,
                "the version text as given, or none for -");
  CheckFaults(config);
  return 0;
}
