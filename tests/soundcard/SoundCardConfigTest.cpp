// The sound card's configuration file: its keys, their ranges and where the file is looked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "soundcard/SoundCardConfig.h"
#include "tests/support/TempFolder.h"

namespace {

using quorva_soundcard::ConfigError;
using quorva_soundcard::ParseConfig;

// The tests hand JSON text to ParseConfig, or a path to LoadConfig, and check either the fields
// that come back or the ConfigError that is thrown. Where a file is needed it is written into a
// TempFolder of the test's own, so nothing depends on what the machine has configured. FindConfig
// turns an optional variable and a folder into a path, and LoadConfig takes that path, with an
// empty one standing for the defaults.
TEST(SoundCardConfig, ReadsEveryKey) {
  const auto config = ParseConfig(R"({
      "host_api": "JACK Audio Connection Kit", "input_device": "in", "output_device": "out",
      "output_dbfs_at_amplitude_10000": -12.5, "input_db_spl_at_full_scale": 104,
      "extra_latency_frames": -3, "jack_client_name": "bench",
      "jack_connections": [["out_0", "in_0"], ["bench:out_1", "system:playback_2"]]})");
  EXPECT_EQ(config.hostApi, "JACK Audio Connection Kit");
  EXPECT_EQ(config.inputDevice, "in");
  EXPECT_EQ(config.outputDevice, "out");
  EXPECT_EQ(config.outputDbfsAtFullAmplitude, -12.5);
  EXPECT_EQ(config.inputDbSplAtFullScale, 104.0);
  EXPECT_EQ(config.extraLatencyFrames, -3);
  EXPECT_EQ(config.jackClientName, "bench");
  // The size is asserted rather than expected because the next two lines index the second pair,
  // which a shorter list would not have.
  ASSERT_EQ(config.jackConnections.size(), 2u);
  EXPECT_EQ(config.jackConnections[1].first, "bench:out_1");
  EXPECT_EQ(config.jackConnections[1].second, "system:playback_2");
}

TEST(SoundCardConfig, AnEmptyObjectGivesTheDocumentedDefaults) {
  const auto config = ParseConfig("{}");
  EXPECT_EQ(config.hostApi, "");
  EXPECT_EQ(config.outputDbfsAtFullAmplitude, -20.0);
  EXPECT_EQ(config.inputDbSplAtFullScale, 120.0);
  EXPECT_EQ(config.extraLatencyFrames, 0);
  EXPECT_EQ(config.jackClientName, "QUORVADLL");
  EXPECT_TRUE(config.jackConnections.empty());
}

TEST(SoundCardConfig, RefusesWhatIsNotAConfiguration) {
  // Some entries sit just past a limit: 59.9 and 200.1 are each 0.1 outside the accepted 60 to
  // 200. The text is streamed into the failure because the loop would otherwise not tell which
  // entry was taken.
  for (const char* text :
       {"", "[]", "{", "{\"host_api\": 1}", "{\"input_devise\": \"x\"}",
        "{\"output_dbfs_at_amplitude_10000\": 3}", "{\"output_dbfs_at_amplitude_10000\": \"-6\"}",
        "{\"extra_latency_frames\": 1.5}", "{\"extra_latency_frames\": 24001}",
        "{\"jack_client_name\": \"\"}", "{\"jack_connections\": [[\"a\"]]}",
        "{\"jack_connections\": \"a b\"}", "{\"input_db_spl_at_full_scale\": 1e308}",
        "{\"input_db_spl_at_full_scale\": 59.9}", "{\"input_db_spl_at_full_scale\": 200.1}",
        "{\"output_dbfs_at_amplitude_10000\": -120.5}",
        "{\"jack_connections\": [[[[[[[[[[\"a\"]]]]]]]]]]}"}) {
    EXPECT_THROW(ParseConfig(text), ConfigError) << text;
  }
}

TEST(SoundCardConfig, ARefusalNamesTheKeyAndWhyAndTheEndsOfARangeAreTaken) {
  try {
    // 1e308 still fits a double, so it reaches the range check as an ordinary number instead of
    // failing as an overflow.
    ParseConfig(R"({"input_db_spl_at_full_scale": 1e308})");
    ADD_FAILURE() << "a full scale of 1e308 dB SPL is taken";
  } catch (const ConfigError& error) {
    EXPECT_EQ(std::string(error.what()),
              "input_db_spl_at_full_scale must be from 60 to 200 dB SPL, not 1e+308");
  }
  // Both values lie exactly on a limit, which pins the comparisons as inclusive.
  const auto ends =
      ParseConfig(R"({"input_db_spl_at_full_scale": 200, "output_dbfs_at_amplitude_10000": -120})");
  EXPECT_EQ(ends.inputDbSplAtFullScale, 200.0);
  EXPECT_EQ(ends.outputDbfsAtFullAmplitude, -120.0);
  EXPECT_EQ(ParseConfig(R"({"input_db_spl_at_full_scale": 60})").inputDbSplAtFullScale, 60.0);
}

TEST(SoundCardConfig, AFileOverItsSizeLimitIsRefusedUnreadAndNamed) {
  TempFolder folder("soundcard_config");
  const std::string file = (folder.Root() / "huge.json").string();
  // Valid JSON past 64 KiB: a configuration padded with spaces.
  std::ofstream(file) << "{" << std::string(64 * 1024, ' ') << "}";
  try {
    quorva_soundcard::LoadConfig(file);
    ADD_FAILURE() << "a file of more than 64 KiB is read";
  } catch (const ConfigError& error) {
    // One brace, 65536 spaces and one brace make 65538 bytes. As the content would parse, the size
    // is the only ground for refusing it.
    EXPECT_NE(std::string(error.what()).find(file + ": 65538 bytes"), std::string::npos)
        << error.what();
  }
}

TEST(SoundCardConfig, TheVariableNamesTheFileElseTheOneBesideTheLibrary) {
  TempFolder folder("soundcard_config");
  const std::string beside = (folder.Root() / quorva_soundcard::ConfigFileName).string();
  // This must come before the file is written: with no variable and no file, the answer is an
  // empty path.
  EXPECT_EQ(quorva_soundcard::FindConfig(std::nullopt, folder.Root().string()), "");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadConfig reads it.
  std::ofstream(beside) << R"({"input_db_spl_at_full_scale": 99})";
  EXPECT_EQ(quorva_soundcard::FindConfig(std::nullopt, folder.Root().string()), beside);
  // A variable that is set but empty counts as unset.
  EXPECT_EQ(quorva_soundcard::FindConfig(std::string(""), folder.Root().string()), beside);
  // The variable wins although the file beside the library exists by now, and its path comes back
  // unchanged.
  EXPECT_EQ(quorva_soundcard::FindConfig(std::string("/elsewhere.json"), folder.Root().string()),
            "/elsewhere.json");
  EXPECT_EQ(quorva_soundcard::LoadConfig(beside).inputDbSplAtFullScale, 99.0);
  EXPECT_EQ(quorva_soundcard::LoadConfig("").inputDbSplAtFullScale, 120.0);
  try {
    quorva_soundcard::LoadConfig((folder.Root() / "missing.json").string());
    ADD_FAILURE() << "a named file that is missing is an error";
  } catch (const ConfigError& error) {
    EXPECT_NE(std::string(error.what()).find("missing.json"), std::string::npos);
  }
}

}  // namespace
