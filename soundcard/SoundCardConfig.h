// The sound card's configuration: which audio devices stand for the Quorva's outputs and
// microphones, and how their samples relate to the device's numbers. A JSON file, named by
// QUORVA_SOUNDCARD_CONFIG or lying beside the library as soundcard.json; soundcard/README.md
// documents every key.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorva_soundcard {

inline constexpr const char* ConfigVariable = "QUORVA_SOUNDCARD_CONFIG";
inline constexpr const char* ConfigFileName = "soundcard.json";

struct SoundCardConfig {
  // PortAudio's name of the host API (e.g. "ALSA", "JACK Audio Connection Kit"); empty: its
  // default one.
  std::string hostApi;
  // Device names as the host API lists them; empty: the host API's default input or output.
  std::string inputDevice;
  std::string outputDevice;
  // The output's peak level in dBFS of a tone of amplitude 10000.
  double outputDbfsAtFullAmplitude = -20.0;
  // The sound pressure in dB SPL at the microphones that a full-scale input sine stands for.
  double inputDbSplAtFullScale = 120.0;
  // Frames the loop has beyond what the stream reports (converter filters, the acoustic path);
  // may be negative where the stream over-reports.
  std::int32_t extraLatencyFrames = 0;
  // The JACK client name the library opens under.
  std::string jackClientName = "QUORVADLL";
  // JACK connections made after the stream starts, source then destination; a port name
  // without a colon is one of the library's own client.
  std::vector<std::pair<std::string, std::string>> jackConnections;
};

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The configuration a JSON text gives: an object of the keys above, each optional. Throws
// ConfigError for text that is not such an object, an unknown key or a value out of its range.
SoundCardConfig ParseConfig(std::string_view text);

// The configuration file's path: the variable's file, else the file beside the library
// (`libraryFolder`) if there is one; empty: none, the defaults.
std::string FindConfig(const std::optional<std::string>& variable,
                       const std::string& libraryFolder);

// Reads and parses the configuration at `path`; the defaults for an empty path. Throws
// ConfigError naming the file.
SoundCardConfig LoadConfig(const std::string& path);

}  // namespace quorva_soundcard
