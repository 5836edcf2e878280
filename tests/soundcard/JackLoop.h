// The JACK loopback the sound card's tests run on: the server scripts/with-jack.sh starts, and
// the library's configuration that wires its outputs to its inputs, plays amplitude 10000 at
// -20 dBFS and reads full scale as 110 dB SPL, so that the loop reads 90 dB SPL; and the settle
// its recordings wait for.
#pragma once

#include <filesystem>
#include <fstream>

namespace jackloop {

// The server's name; without it the tests that need the server are skipped.
inline constexpr const char* ServerVariable = "QUORVA_TEST_JACK_SERVER";
inline constexpr double OutputDbfs = -20.0;
inline constexpr double FullScaleDbSpl = 110.0;
inline constexpr double LoopLevelDbSpl = FullScaleDbSpl + OutputDbfs;
// The wait from a change of the tones to a recording: past the 43 ms the library needs for them
// to settle, with room for a busy machine, whose server may run late.
inline constexpr int SettleMs = 100;

// Writes the configuration to `file`, for QUORVA_SOUNDCARD_CONFIG.
inline void WriteConfiguration(const std::filesystem::path& file) {
  std::ofstream(file) << R"({"host_api": "JACK Audio Connection Kit",
    "output_dbfs_at_amplitude_10000": )"
                      << OutputDbfs << R"(, "input_db_spl_at_full_scale": )" << FullScaleDbSpl
                      << R"(,
    "jack_connections": [["out_0", "in_0"], ["out_1", "in_1"]]})";
}

}  // namespace jackloop
