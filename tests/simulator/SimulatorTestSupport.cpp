/*
 * Drives the simulated device through its QV_ calls and turns what comes back into values a test
 * can compare. Tones and frequencies become 32-bit words, then bytes, and leave through one
 * put-then-transmit pair. A recording returns as interleaved words, which are then split by
 * microphone. The device must be opened with a program file before anything is sent or recorded.
 */
#include "tests/simulator/SimulatorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "tests/support/BinDir.h"

using device::Channel1FrequencyFunction;
using device::Channel2FrequencyFunction;
using device::RecordFunction;
using device::ToneFunction;

namespace simtest {

// Longer input is cut to 255 bytes, the most that the one length byte can count.
std::vector<std::uint8_t> LengthPrefixed(std::string_view bytes) {
  const std::size_t length = std::min<std::size_t>(bytes.size(), 255);
  std::vector<std::uint8_t> text(length + 1);
  text[0] = static_cast<std::uint8_t>(length);
  std::copy_n(bytes.begin(), length, text.begin() + 1);
  return text;
}

std::filesystem::path BinDir() { return TestBinDir(); }

// A failed ASSERT leaves only this function, so the calling test runs on unless it checks for
// fatal failures.
void LoadProgramFile(std::string_view name) {
  const std::vector<std::uint8_t> path = LengthPrefixed((BinDir() / name).string());
  ASSERT_EQ(QV_Initialize(path.data()), 1) << name;
}

void SendPayload(std::int32_t code, std::span<const std::uint8_t> payload) {
  ArrayType bytes{};
  std::copy(payload.begin(), payload.end(), bytes);
  const auto count = static_cast<std::int32_t>(payload.size());
  QV_PutByteArray(&bytes, count);
  QV_DSPFuncTx(code, count);
}

// Each word goes low byte first: 10000 (0x2710) becomes 10 27 00 00. Shifting the unsigned copy
// keeps negative words in two's complement.
void SendPayloadWords(std::int32_t code, std::span<const std::int32_t> words) {
  std::vector<std::uint8_t> bytes;
  for (const std::int32_t word : words) {
    const auto bits = static_cast<std::uint32_t>(word);
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  SendPayload(code, bytes);
}

void SendTone(std::int32_t amplitude1, std::int32_t amplitude2) {
  const std::int32_t words[] = {amplitude1, amplitude2};
  SendPayloadWords(ToneFunction, words);
}

void SendFrequency(int channel, std::int32_t frequencyHz) {
  const std::int32_t words[] = {frequencyHz};
  SendPayloadWords(channel == 1 ? Channel1FrequencyFunction : Channel2FrequencyFunction, words);
}

// The transmit makes the recording that the byte count then describes: 32760 bytes give 8190
// words. The clamp bounds the copy, and a count of 0 yields an empty vector.
std::vector<std::int32_t> RecordWords() {
  QV_DSPFuncTx(RecordFunction, 0);
  const std::int32_t bytes = QV_DSPFuncRx(RecordFunction);
  static ArrayIntType words;
  const std::int32_t count = std::clamp(bytes / 4, 0, 10000);
  QV_GetIntArray(&words, count);
  return {words, words + count};
}

std::vector<double> MicrophoneSamples(std::span<const std::int32_t> words, int microphone) {
  std::vector<double> samples;
  const std::size_t slot = microphone == Microphone2 ? 0 : 1;
  for (std::size_t i = slot; i < words.size(); i += 2) samples.push_back(words[i]);
  return samples;
}

std::filesystem::path FreshTempFile(std::string_view suffix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("quorva_sim_") + test->test_suite_name() + "_" + test->name() +
                     "_" + std::string(suffix);
  // Parameterized tests have '/' in their names, which would otherwise name folders that do not
  // exist.
  std::replace(name.begin(), name.end(), '/', '_');
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(file);
  return file;
}

// A missing file reads as no lines, and a final newline adds no empty one.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

quorva_sim::Config IdealConfig(std::int32_t pairs) {
  quorva_sim::Config config;
  config.model = quorva_sim::Model::Ideal;
  config.pairsPerRecording = pairs;
  return config;
}

}  // namespace simtest
