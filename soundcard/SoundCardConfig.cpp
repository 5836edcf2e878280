/*
 * Turns the sound card's JSON settings into a SoundCardConfig, or into a ConfigError saying what
 * is wrong with them. FindConfig settles which file counts, LoadConfig reads it, and ParseConfig
 * checks the text and fills the structure. The result starts out with the structure's own
 * defaults, and a key that is absent leaves its default standing. LoadConfig adds the path to
 * whatever ParseConfig complains of.
 */
#include "soundcard/SoundCardConfig.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace quorva_soundcard {
namespace {

using nlohmann::json;

// A key that ParseConfig reads must stand here too, or its check for unknown keys refuses the file
// before the value is looked at.
const std::set<std::string, std::less<>> Keys = {"host_api",
                                                 "input_device",
                                                 "output_device",
                                                 "output_dbfs_at_amplitude_10000",
                                                 "input_db_spl_at_full_scale",
                                                 "extra_latency_frames",
                                                 "jack_client_name",
                                                 "jack_connections"};

// Latencies beyond a second are no bench's; a typo must not make every recording wait for it.
constexpr std::int32_t MostLatencyFrames = 24000;

std::string Text(const json& object, const char* key, std::string fallback) {
  if (!object.contains(key)) return fallback;
  if (!object[key].is_string()) throw ConfigError(std::string(key) + " must be a text");
  return object[key].get<std::string>();
}

double Number(const json& object, const char* key, double fallback) {
  if (!object.contains(key)) return fallback;
  if (!object[key].is_number()) throw ConfigError(std::string(key) + " must be a number");
  const double value = object[key].get<double>();
  if (!std::isfinite(value)) throw ConfigError(std::string(key) + " must be finite");
  return value;
}

}  // namespace

SoundCardConfig ParseConfig(std::string_view text) {
  // The last argument turns the parser's exceptions off: a syntax error gives a discarded value,
  // which becomes a ConfigError like every other refusal here.
  const json object = json::parse(text, nullptr, false);
  if (object.is_discarded()) throw ConfigError("not valid JSON");
  if (!object.is_object()) throw ConfigError("not a JSON object");
  for (const auto& item : object.items()) {
    if (!Keys.contains(item.key())) throw ConfigError("unknown key " + item.key());
  }
  SoundCardConfig config;
  config.hostApi = Text(object, "host_api", config.hostApi);
  config.inputDevice = Text(object, "input_device", config.inputDevice);
  config.outputDevice = Text(object, "output_device", config.outputDevice);
  config.jackClientName = Text(object, "jack_client_name", config.jackClientName);
  if (config.jackClientName.empty()) throw ConfigError("jack_client_name must not be empty");
  config.outputDbfsAtFullAmplitude =
      Number(object, "output_dbfs_at_amplitude_10000", config.outputDbfsAtFullAmplitude);
  if (config.outputDbfsAtFullAmplitude > 0.0) {
    throw ConfigError("output_dbfs_at_amplitude_10000 must be 0 or below");
  }
  config.inputDbSplAtFullScale =
      Number(object, "input_db_spl_at_full_scale", config.inputDbSplAtFullScale);
  // Read as a double, so that 480.0 passes like 480 while 480.5 is refused; the bound is tested
  // before the cast, which therefore fits an int32.
  const double latency = Number(object, "extra_latency_frames", config.extraLatencyFrames);
  if (latency != std::trunc(latency) || std::abs(latency) > MostLatencyFrames) {
    throw ConfigError("extra_latency_frames must be a whole number from -24000 to 24000");
  }
  config.extraLatencyFrames = static_cast<std::int32_t>(latency);
  if (object.contains("jack_connections")) {
    const json& connections = object["jack_connections"];
    if (!connections.is_array()) throw ConfigError("jack_connections must be a list");
    for (const json& connection : connections) {
      if (!connection.is_array() || connection.size() != 2 || !connection[0].is_string() ||
          !connection[1].is_string()) {
        throw ConfigError("each of jack_connections must be a list of two port names");
      }
      config.jackConnections.emplace_back(connection[0].get<std::string>(),
                                          connection[1].get<std::string>());
    }
  }
  return config;
}

std::string FindConfig(const std::optional<std::string>& variable,
                       const std::string& libraryFolder) {
  // A named file wins without a look at whether it exists: a wrong path then fails in LoadConfig
  // instead of quietly giving way to the file beside the library. An empty variable counts as
  // unset.
  if (variable && !variable->empty()) return *variable;
  const std::filesystem::path beside = std::filesystem::path(libraryFolder) / ConfigFileName;
  std::error_code error;
  // Without the test for an empty folder, the bare file name would be sought in the current
  // directory. With the error code, a failed lookup reads as no file instead of throwing.
  if (!libraryFolder.empty() && std::filesystem::is_regular_file(beside, error)) {
    return beside.string();
  }
  return {};
}

SoundCardConfig LoadConfig(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw ConfigError(path + ": no such file");
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // A file that exists but could not be opened shows here; an empty one gets past and is refused
  // by ParseConfig as not valid JSON.
  if (!file) throw ConfigError(path + ": cannot be read");
  try {
    return ParseConfig(text.str());
  } catch (const ConfigError& problem) {
    throw ConfigError(path + ": " + problem.what());
  }
}

}  // namespace quorva_soundcard
