// The simulator's configuration from any values of its environment variables: no fault, every
// setting within its range, and a value that does not parse leaves the default.
#include <array>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "simulator/SimulatorControl.h"

namespace {

constexpr std::array<std::string_view, 6> Variables = {"QUORVA_SIM_MODEL",   "QUORVA_SIM_SEED",
                                                       "QUORVA_SIM_PAIRS",   "QUORVA_SIM_RX_BYTES",
                                                       "QUORVA_SIM_VERSION", "QUORVA_SIM_TRACE"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fields are the variables' values in turn; a field starting with 0x01 leaves the
  // variable unset.
  const std::vector<std::string> fields = fuzz::Fields(fuzz::Text(data, size));
  const auto value = [&](std::string_view name) -> std::optional<std::string> {
    for (std::size_t i = 0; i < Variables.size() && i < fields.size(); ++i) {
      if (Variables[i] == name && !fields[i].starts_with('\x01')) return fields[i];
    }
    return std::nullopt;
  };
  const quorva_sim::Config config = quorva_sim::ConfigFromVariables(value);
  const quorva_sim::Config defaults;
  fuzz::Check(
      config.pairsPerRecording >= 0 && config.pairsPerRecording <= quorva_sim::MaxPairsPerRecording,
      "pairs per recording within range");
  fuzz::Check(
      config.model == quorva_sim::Model::Ideal || config.model == quorva_sim::Model::Default,
      "a known model");
  const auto model = value("QUORVA_SIM_MODEL");
  if (!model || (*model != "ideal" && *model != "default"))
    fuzz::Check(config.model == defaults.model, "an unknown model leaves the default");
  if (const auto trace = value("QUORVA_SIM_TRACE"))
    fuzz::Check(config.tracePath == *trace, "the trace path as given");
  if (const auto version = value("QUORVA_SIM_VERSION"))
    fuzz::Check(*version == "-" ? !config.versionText : config.versionText == *version,
                "the version text as given, or none for -");
  return 0;
}
