// The simulator's configuration from its environment variables.
#include <charconv>
#include <cstdlib>

#include "simulator/SimulatorControl.h"

namespace quorva_sim {
namespace {

constexpr std::string_view IdealModelName = "ideal";
constexpr std::string_view DefaultModelName = "default";
constexpr std::string_view NullVersionText = "-";

// The whole text as a decimal number of type T, or nothing.
template <typename T>
std::optional<T> ParseDecimal(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

Config ConfigFromVariables(
    const std::function<std::optional<std::string>(std::string_view)>& lookup) {
  Config config;
  if (const auto model = lookup("QUORVA_SIM_MODEL")) {
    if (*model == IdealModelName) config.model = Model::Ideal;
    if (*model == DefaultModelName) config.model = Model::Default;
  }
  if (const auto seed = lookup("QUORVA_SIM_SEED")) {
    if (const auto value = ParseDecimal<std::uint64_t>(*seed)) config.seed = *value;
  }
  if (const auto pairs = lookup("QUORVA_SIM_PAIRS")) {
    const auto value = ParseDecimal<std::int32_t>(*pairs);
    if (value && *value >= 0 && *value <= MaxPairsPerRecording) config.pairsPerRecording = *value;
  }
  if (const auto bytes = lookup("QUORVA_SIM_RX_BYTES")) {
    config.recordByteCount = ParseDecimal<std::int32_t>(*bytes);
  }
  if (const auto version = lookup("QUORVA_SIM_VERSION")) {
    config.versionText =
        *version == NullVersionText ? std::nullopt : std::optional<std::string>(*version);
  }
  if (const auto trace = lookup("QUORVA_SIM_TRACE")) config.tracePath = *trace;
  return config;
}

Config ConfigFromEnvironment() {
  return ConfigFromVariables([](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace quorva_sim
