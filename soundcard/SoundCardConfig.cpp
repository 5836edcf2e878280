/*
 * Finds, reads and checks the JSON settings of the sound card and turns them into a
 * SoundCardConfig. FindConfig settles which file counts, LoadConfig reads it within a size limit,
 * and ParseConfig checks its text key by key. An empty path from FindConfig makes LoadConfig
 * return the defaults. What these functions refuse leaves as a ConfigError, which LoadConfig words
 * with the file's path in front. They share no state beyond constants.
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

// A key read in ParseConfig must also stand here, or a file that uses it is refused as having an
// unknown key.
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
// Amplitude 10000 at -120 dBFS is below a 24-bit converter's floor: nothing a tone could be
// measured with. 0 dBFS is full scale.
constexpr double LeastOutputDbfs = -120.0;
// Full scale of a measurement microphone's chain lies from about 60 dB SPL (a sensitive capsule
// at high gain) to about 200 dB SPL (a blast probe, beyond the 194 dB of a sound wave in air).
constexpr double LeastFullScaleDbSpl = 60.0;
constexpr double MostFullScaleDbSpl = 200.0;
// A configuration is a dozen keys; a file much larger or deeper is not one.
constexpr std::uintmax_t MostFileBytes = 64 * 1024;
constexpr int MostDepth = 8;

// Only an absent key gives the fallback; one present as null or of another type is refused. The
// contains test must come first, since indexing a const json by a missing key is undefined.
std::string Text(const json& object, const char* key, std::string fallback) {
  if (!object.contains(key)) return fallback;
  if (!object[key].is_string()) throw ConfigError(std::string(key) + " must be a text");
  return object[key].get<std::string>();
}

double Number(const json& object, const char* key, double fallback) {
  if (!object.contains(key)) return fallback;
  if (!object[key].is_number()) throw ConfigError(std::string(key) + " must be a number");
  const double value = object[key].get<double>();
  // NaN would pass both comparisons in NumberWithin, so it has to stop here.
  if (!std::isfinite(value)) throw ConfigError(std::string(key) + " must be finite");
  return value;
}

// Both limits are allowed values. With 60 to 200 dB SPL, 200 passes and 210 throws "must be from
// 60 to 200 dB SPL, not 210".
double NumberWithin(const json& object, const char* key, double fallback, double least,
                    double most, const char* unit) {
  const double value = Number(object, key, fallback);
  if (value < least || value > most) {
    std::ostringstream text;
    text << key << " must be from " << least << " to " << most << " " << unit << ", not "
         << value;
    throw ConfigError(text.str());
  }
  return value;
}

}  // namespace

SoundCardConfig ParseConfig(std::string_view text) {
  // Nesting deeper than a configuration has is refused before it is built.
  bool tooDeep = false;
  // The outermost object is at depth 0, so a port name in jack_connections comes at depth 3, well
  // within the limit. Once tooDeep is set, everything after it is dropped too.
  const json::parser_callback_t depthLimit = [&](int depth, json::parse_event_t, json&) {
    if (depth > MostDepth) tooDeep = true;
    return !tooDeep;
  };
  const json object = json::parse(text, depthLimit, false);
  // Tested before the result itself, because what the callback dropped would otherwise be reported
  // as some other fault of the text.
  if (tooDeep) {
    throw ConfigError("nested deeper than " + std::to_string(MostDepth) + " levels");
  }
  if (object.is_discarded()) throw ConfigError("not valid JSON");
  if (!object.is_object()) throw ConfigError("not a JSON object");
  for (const auto& item : object.items()) {
    if (!Keys.contains(item.key())) throw ConfigError("unknown key " + item.key());
  }
  // Starts with the struct's defaults, and each read passes the current value as its fallback, so
  // an absent key leaves its default.
  SoundCardConfig config;
  config.hostApi = Text(object, "host_api", config.hostApi);
  config.inputDevice = Text(object, "input_device", config.inputDevice);
  config.outputDevice = Text(object, "output_device", config.outputDevice);
  config.jackClientName = Text(object, "jack_client_name", config.jackClientName);
  if (config.jackClientName.empty()) throw ConfigError("jack_client_name must not be empty");
  config.outputDbfsAtFullAmplitude =
      NumberWithin(object, "output_dbfs_at_amplitude_10000", config.outputDbfsAtFullAmplitude,
                   LeastOutputDbfs, 0.0, "dBFS");
  config.inputDbSplAtFullScale =
      NumberWithin(object, "input_db_spl_at_full_scale", config.inputDbSplAtFullScale,
                   LeastFullScaleDbSpl, MostFullScaleDbSpl, "dB SPL");
  const double latency = Number(object, "extra_latency_frames", config.extraLatencyFrames);
  // Read as a double so that 12.0 is accepted and 12.5 refused. The range is checked before the
  // cast, which is undefined for a value an int32 cannot hold. The message spells out the limit,
  // so change it together with MostLatencyFrames.
  if (latency != std::trunc(latency) || std::abs(latency) > MostLatencyFrames) {
    throw ConfigError("extra_latency_frames must be a whole number from -24000 to 24000");
  }
  config.extraLatencyFrames = static_cast<std::int32_t>(latency);
  if (object.contains("jack_connections")) {
    const json& connections = object["jack_connections"];
    if (!connections.is_array()) throw ConfigError("jack_connections must be a list");
    for (const json& connection : connections) {
      // The size is tested before the elements, as indexing past the end of a const array is
      // undefined.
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
  // A variable that is set wins even if its file does not exist; LoadConfig then reports that
  // instead of quietly using the file beside the library. A variable set to nothing counts as
  // unset.
  if (variable && !variable->empty()) return *variable;
  const std::filesystem::path beside = std::filesystem::path(libraryFolder) / ConfigFileName;
  std::error_code error;
  // With an empty folder the path would be the bare file name, looked up in the current directory.
  // An error while looking counts as no file.
  if (!libraryFolder.empty() && std::filesystem::is_regular_file(beside, error)) {
    return beside.string();
  }
  return {};
}

SoundCardConfig LoadConfig(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  // A folder or a pipe is refused here, before anything tries to read it.
  if (!std::filesystem::is_regular_file(path, error)) throw ConfigError(path + ": no such file");
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error) throw ConfigError(path + ": cannot be read");
  if (bytes > MostFileBytes) {
    throw ConfigError(path + ": " + std::to_string(bytes) + " bytes, more than a configuration's " +
                      std::to_string(MostFileBytes));
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  // An empty file gets past this with no text, and ParseConfig refuses it as not valid JSON.
  if (!file) throw ConfigError(path + ": cannot be read");
  try {
    return ParseConfig(text.str());
  } catch (const ConfigError& problem) {
    throw ConfigError(path + ": " + problem.what());
  }
}

}  // namespace quorva_soundcard
