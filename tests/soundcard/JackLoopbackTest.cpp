// The sound card's QUORVADLL as built, on a JACK server with its dummy backend at 24000 Hz whose
// outputs are wired to its inputs by JACK connections (scripts/with-jack.sh starts the server
// and sets QUORVA_TEST_JACK_SERVER; without it these tests are skipped). The library is loaded
// from bin/soundcard as the programs load it; its configuration plays amplitude 10000 at
// -20 dBFS and reads full scale as 110 dB SPL, so the loop reads 90 dB SPL.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/Constants.h"
#include "device/QuorvaDll.h"
#include "tests/simulator/LevelReading.h"
#include "tests/soundcard/JackLoop.h"
#include "tests/support/BinDir.h"

extern char** environ;

namespace {

using jackloop::LoopLevelDbSpl;
using jackloop::ServerVariable;
constexpr double Rate = 24000.0;
constexpr int Pairs = 4095;

std::filesystem::path SoundCardDir() { return TestBinDir() / "soundcard"; }

// The configuration of the loop, in a folder of this process's own.
std::filesystem::path WriteConfig() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorva_soundcard_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "loop.json";
  jackloop::WriteConfiguration(file);
  return file;
}

// The seven operations of the library in bin/soundcard.
struct Library {
  decltype(&QV_Initialize) initialize;
  decltype(&QV_Close) close;
  decltype(&QV_DLLVer) version;
  decltype(&QV_PutByteArray) put;
  decltype(&QV_DSPFuncTx) tx;
  decltype(&QV_DSPFuncRx) rx;
  decltype(&QV_GetIntArray) get;
};

const Library& SoundCard() {
  static const Library library = [] {
    void* handle = dlopen((SoundCardDir() / "libQUORVADLL.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(dlerror());
    const auto bind = [&](const char* name) {
      void* symbol = dlsym(handle, name);
      if (symbol == nullptr) throw std::runtime_error(name);
      return symbol;
    };
    return Library{reinterpret_cast<decltype(&QV_Initialize)>(bind("QV_Initialize")),
                   reinterpret_cast<decltype(&QV_Close)>(bind("QV_Close")),
                   reinterpret_cast<decltype(&QV_DLLVer)>(bind("QV_DLLVer")),
                   reinterpret_cast<decltype(&QV_PutByteArray)>(bind("QV_PutByteArray")),
                   reinterpret_cast<decltype(&QV_DSPFuncTx)>(bind("QV_DSPFuncTx")),
                   reinterpret_cast<decltype(&QV_DSPFuncRx)>(bind("QV_DSPFuncRx")),
                   reinterpret_cast<decltype(&QV_GetIntArray)>(bind("QV_GetIntArray"))};
  }();
  return library;
}

ArrayType TxArray;
ArrayIntType RxArray;

class JackLoopback : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(ServerVariable) == nullptr) GTEST_SKIP() << ServerVariable << " is not set";
    setenv("JACK_DEFAULT_SERVER", std::getenv(ServerVariable), 1);
    setenv("QUORVA_SOUNDCARD_CONFIG", WriteConfig().c_str(), 1);
    ASSERT_EQ(Open("Calib102.OUT"), 1);
  }
  void TearDown() override {
    if (std::getenv(ServerVariable) != nullptr) SoundCard().close();
  }

  static std::int32_t Open(const std::string& name) {
    const std::string path = (SoundCardDir() / name).string();
    std::vector<std::uint8_t> text(path.size() + 1, static_cast<std::uint8_t>(path.size()));
    std::copy(path.begin(), path.end(), text.begin() + 1);
    return SoundCard().initialize(text.data());
  }
  static void Send(std::int32_t code, std::vector<std::int32_t> words) {
    for (std::size_t word = 0; word < words.size(); ++word) {
      const auto bits = static_cast<std::uint32_t>(words[word]);
      for (int byte = 0; byte < 4; ++byte) TxArray[word * 4 + byte] = (bits >> (8 * byte)) & 0xff;
    }
    SoundCard().put(&TxArray, static_cast<std::int32_t>(words.size() * 4));
    SoundCard().tx(code, static_cast<std::int32_t>(words.size() * 4));
  }
  static void Tone(std::int32_t amplitude1, std::int32_t amplitude2) {
    Send(101, {amplitude1, amplitude2});
  }
  static void Frequency(int channel, std::int32_t hz) { Send(channel == 1 ? 111 : 112, {hz}); }
  // The wait after a change of the tones that a recording needs.
  static void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(jackloop::SettleMs));
  }
  // 201, its count and its words, as the test module reads them back.
  static std::vector<std::int32_t> Record() {
    SoundCard().tx(201, 0);
    const std::int32_t bytes = SoundCard().rx(201);
    SoundCard().get(&RxArray, bytes / 4);
    return {RxArray, RxArray + bytes / 4};
  }
};

std::vector<double> Samples(const std::vector<std::int32_t>& words, int microphone) {
  std::vector<double> samples;
  for (std::size_t word = microphone == simtest::Microphone2 ? 0 : 1; word < words.size();
       word += 2) {
    samples.push_back(words[word]);
  }
  return samples;
}

// The least-squares sine of `frequency` over `count` samples from the first: its amplitude, its
// phase in cycles at sample 0 (of sin) and the rms of what is left.
struct SineFit {
  double amplitude, phaseCycles, residual;
};
SineFit FitSine(const std::vector<double>& samples, double frequency, std::size_t count) {
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (std::size_t n = 0; n < count; ++n) {
    const double s = std::sin(2 * std::numbers::pi * frequency * n / Rate);
    const double c = std::cos(2 * std::numbers::pi * frequency * n / Rate);
    ss += s * s, sc += s * c, cc += c * c, ys += samples[n] * s, yc += samples[n] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det;  // sin weight
  const double b = (yc * ss - ys * sc) / det;  // cos weight
  double residual = 0;
  for (std::size_t n = 0; n < count; ++n) {
    const double fitted = a * std::sin(2 * std::numbers::pi * frequency * n / Rate) +
                          b * std::cos(2 * std::numbers::pi * frequency * n / Rate);
    residual += (samples[n] - fitted) * (samples[n] - fitted);
  }
  return {std::hypot(a, b), std::atan2(b, a) / (2 * std::numbers::pi),
          std::sqrt(residual / static_cast<double>(count))};
}

// The level in dB SPL that a sine of `amplitude` words reads (the simulator's scale: 90 dB SPL
// is 5141300.05 words).
double LevelOfAmplitude(double amplitude) {
  return 90.0 + 20.0 * std::log10(amplitude / 5141300.05);
}

TEST_F(JackLoopback, TheLoopIsMadeOfJackConnections) {
  // What JACK itself lists, through jackd2's own tool: each output port connected to its input.
  const std::string command =
      std::string("jack_lsp -c -s ") + std::getenv(ServerVariable) + " QUORVADLL:out 2>/dev/null";
  FILE* listing = popen(command.c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::string text;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, listing) != nullptr) text += chunk;
  pclose(listing);
  for (const char* loop : {"QUORVADLL:out_0\n(   .*\n)*   QUORVADLL:in_0\n",
                           "QUORVADLL:out_1\n(   .*\n)*   QUORVADLL:in_1\n"}) {
    EXPECT_TRUE(std::regex_search(text, std::regex(loop))) << text;
  }
}

TEST_F(JackLoopback, AToneOnChannel1ReadsTheConfiguredLevelOnMicrophone1AndNothingOnMicrophone2) {
  Frequency(1, 750);
  Tone(10000, 0);
  Settle();
  const auto words = Record();
  ASSERT_EQ(words.size(), 2u * Pairs);
  const simtest::LevelReading mic1(words, simtest::Microphone1);
  const simtest::LevelReading mic2(words, simtest::Microphone2);
  // 750 Hz lies on bin 256.
  EXPECT_NEAR(mic1.LevelDbSpl(256), LoopLevelDbSpl, 0.05);
  double loudest = -1000;
  for (int bin = 0; bin <= 4096; ++bin) loudest = std::max(loudest, mic2.LevelDbSpl(bin));
  // Silence reads the analysis's floor of -94 dB SPL on every bin.
  EXPECT_LT(loudest, -90.0);
  const SineFit fit = FitSine(Samples(words, simtest::Microphone1), 750, Pairs);
  EXPECT_NEAR(LevelOfAmplitude(fit.amplitude), LoopLevelDbSpl, 0.01);
}

TEST_F(JackLoopback, TheLoopIsCleanItsThdIsThatOfAPureSine) {
  Frequency(1, 1500);
  Tone(10000, 0);
  Settle();
  const auto words = Record();
  ASSERT_EQ(words.size(), 2u * Pairs);
  const auto samples = Samples(words, simtest::Microphone1);
  const SineFit fit = FitSine(samples, 1500, Pairs);
  // What is left beside the sine is float rounding: far below -100 dB.
  EXPECT_LT(fit.residual / fit.amplitude, 1e-5);
  // The analysis's THD of the recording is the one of the fitted pure sine (the cut window's
  // leakage alone), nothing of the loop's own.
  std::vector<std::int32_t> pure(words.size(), 0);
  for (int n = 0; n < Pairs; ++n) {
    pure[2 * n + 1] = static_cast<std::int32_t>(std::lround(
        fit.amplitude * std::sin(2 * std::numbers::pi * (1500.0 * n / Rate + fit.phaseCycles))));
  }
  const double thd = simtest::LevelReading(words, simtest::Microphone1).ThdPercent(512);
  EXPECT_NEAR(thd, simtest::LevelReading(pure, simtest::Microphone1).ThdPercent(512), 0.005);
  EXPECT_LT(thd, 0.3);
}

TEST_F(JackLoopback, EachRecordingHoldsTheGeneratorFromItsRequest) {
  // Switched on, switched to another frequency and switched off a settle before the request: the
  // recording holds the new setting from its first pair.
  Frequency(1, 750);
  Tone(10000, 0);
  Settle();
  auto words = Record();
  ASSERT_EQ(words.size(), 2u * Pairs);
  const auto onset = FitSine(Samples(words, simtest::Microphone1), 750, 64);
  EXPECT_NEAR(LevelOfAmplitude(onset.amplitude), LoopLevelDbSpl, 0.01);
  Frequency(1, 1500);
  Settle();
  words = Record();
  ASSERT_EQ(words.size(), 2u * Pairs);
  const auto changed = FitSine(Samples(words, simtest::Microphone1), 1500, Pairs);
  EXPECT_LT(changed.residual / changed.amplitude, 1e-5) << "the old frequency at the head";
  // The phase of a 1500 Hz tone steps in whole sixteenths of a cycle per sample; from 750 Hz
  // (thirty-seconds) it goes on from where that one was: every recording starts on that grid.
  for (int recording = 0; recording < 3; ++recording) {
    const auto fit = FitSine(Samples(Record(), simtest::Microphone1), 1500, Pairs);
    const double steps = fit.phaseCycles * 32.0;
    EXPECT_NEAR(steps, std::round(steps), 1e-3) << "phase " << fit.phaseCycles;
  }
  Tone(0, 0);
  Settle();
  words = Record();
  ASSERT_EQ(words.size(), 2u * Pairs);
  for (std::size_t word = 0; word < words.size(); ++word) ASSERT_EQ(words[word], 0) << word;
}

TEST_F(JackLoopback, AWholeSweepIsFlat) {
  Tone(0, 10000);
  for (const int hz : {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000}) {
    Frequency(2, hz);
    Settle();
    const auto words = Record();
    ASSERT_EQ(words.size(), 2u * Pairs) << hz << " Hz";
    const auto fit = FitSine(Samples(words, simtest::Microphone2), hz, Pairs);
    EXPECT_NEAR(LevelOfAmplitude(fit.amplitude), LoopLevelDbSpl, 0.05) << hz << " Hz";
  }
}

TEST_F(JackLoopback, AConfiguredDeviceThatDoesNotExistLoadsNoProgram) {
  SoundCard().close();
  const std::filesystem::path file = WriteConfig().parent_path() / "missing-device.json";
  std::ofstream(file)
      << R"({"host_api": "JACK Audio Connection Kit", "input_device": "no such card"})";
  setenv("QUORVA_SOUNDCARD_CONFIG", file.c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Open("Calib102.OUT"), 0);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("QUORVADLL (sound card): no audio input device 'no such card' on "
                         "'JACK Audio Connection Kit'"),
            std::string::npos)
      << message;
  SoundCard().tx(201, 0);
  EXPECT_EQ(SoundCard().rx(201), 0);
}

}  // namespace
