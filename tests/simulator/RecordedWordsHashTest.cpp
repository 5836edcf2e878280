// The words the simulated device records, bit for bit: a matrix of models, seeds, tones, lengths
// and faults, each scenario's recordings (several in a row, so that the running clock, the noise
// sequence and a program's restart show) folded into one hash that must not move. A change that
// makes the recording faster keeps these hashes; a change of the model changes them on purpose.
// The words come from the C library's sin and pow: the hashes are those of GNU libc.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "simulator/SimulatorControl.h"
#include "tests/simulator/SimulatorTestSupport.h"

namespace {

using namespace simtest;

constexpr std::int32_t FullLevel = 10000;
constexpr std::int32_t Loudest = std::numeric_limits<std::int32_t>::max();

// What the device plays for one or more recordings in a row; `reload` loads the program again
// first, which restarts the generators but not the calibrators.
struct Step {
  std::int32_t frequency1 = 0;
  std::int32_t frequency2 = 0;
  std::int32_t amplitude1 = 0;
  std::int32_t amplitude2 = 0;
  int recordings = 1;
  bool reload = false;
};

struct Scenario {
  const char* name;
  quorva_sim::Config config;
  std::vector<Step> steps;
  std::uint64_t hash;
};

std::ostream& operator<<(std::ostream& out, const Scenario& scenario) {
  return out << scenario.name;
}

// FNV-1a over the words' bytes, least significant first, and each recording's length.
class WordHash {
 public:
  void Add(std::uint32_t bits) {
    for (int shift = 0; shift < 32; shift += 8) {
      value_ ^= (bits >> shift) & 0xffU;
      value_ *= Prime;
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  static constexpr std::uint64_t Offset = 0xcbf29ce484222325ULL;
  static constexpr std::uint64_t Prime = 0x100000001b3ULL;
  std::uint64_t value_ = Offset;
};

std::uint64_t HashOfRecordings(const Scenario& scenario) {
  quorva_sim::ResetDevice(scenario.config);
  LoadProgramFile("Calib102.OUT");
  WordHash hash;
  for (const Step& step : scenario.steps) {
    if (step.reload) LoadProgramFile("Calib102.OUT");
    SendFrequency(1, step.frequency1);
    SendFrequency(2, step.frequency2);
    SendTone(step.amplitude1, step.amplitude2);
    for (int recording = 0; recording < step.recordings; ++recording) {
      QV_DSPFuncTx(device::RecordFunction, 0);
      const std::vector<std::int32_t>& words = quorva_sim::LastRecording();
      hash.Add(static_cast<std::uint32_t>(words.size()));
      for (const std::int32_t word : words) hash.Add(static_cast<std::uint32_t>(word));
    }
  }
  return hash.Value();
}

quorva_sim::Config Model(quorva_sim::Model model, std::uint64_t seed = quorva_sim::DefaultSeed,
                         std::int32_t pairs = quorva_sim::DefaultPairsPerRecording) {
  quorva_sim::Config config;
  config.model = model;
  config.seed = seed;
  config.pairsPerRecording = pairs;
  return config;
}

quorva_sim::Config DefaultWith(void (*fault)(quorva_sim::Config&)) {
  quorva_sim::Config config = Model(quorva_sim::Model::Default, 7);
  fault(config);
  return config;
}

using enum quorva_sim::Model;

// Tones on and off bins, at and above Nyquist, negative and beyond the sample rate; silence,
// negative and saturating amplitudes; both channels at once.
const std::vector<Step> ToneMatrix = {
    {.frequency1 = 1000, .amplitude1 = FullLevel, .recordings = 2},
    {.frequency2 = 750, .amplitude2 = FullLevel, .recordings = 2},
    {.frequency1 = 997, .frequency2 = 6000, .amplitude1 = 316, .amplitude2 = -FullLevel},
    {.frequency1 = -1500, .frequency2 = 25000, .amplitude1 = 1, .amplitude2 = 31623},
    {.frequency1 = 12000, .frequency2 = 11999, .amplitude1 = FullLevel, .amplitude2 = FullLevel},
    {.frequency1 = 4001, .frequency2 = 0, .amplitude1 = FullLevel, .amplitude2 = FullLevel},
    {.frequency1 = 60, .frequency2 = 8000, .amplitude1 = Loudest, .amplitude2 = -Loudest},
    {.recordings = 2},
    {.frequency1 = 1000,
     .frequency2 = 3000,
     .amplitude1 = FullLevel,
     .amplitude2 = 100,
     .reload = true},
};

// One tone, a change of frequency while the clock runs on, and a restart.
const std::vector<Step> ShortMatrix = {
    {.frequency1 = 1000, .frequency2 = 1500, .amplitude1 = FullLevel, .amplitude2 = 1000},
    {.frequency1 = 1001, .frequency2 = 1500, .amplitude1 = FullLevel, .amplitude2 = 1000},
    {.frequency1 = 250,
     .frequency2 = 9000,
     .amplitude1 = 100,
     .amplitude2 = FullLevel,
     .recordings = 2,
     .reload = true},
};

const Scenario Scenarios[] = {
    {"ideal", Model(Ideal), ToneMatrix, 0x8894716c9d4d54baULL},
    {"default_seed_1", Model(Default), ToneMatrix, 0xf90bfabfd00d3dfaULL},
    {"default_seed_2", Model(Default, 2), ShortMatrix, 0x2be1803b317fe210ULL},
    {"default_seed_huge", Model(Default, 0xfedcba9876543210ULL), ShortMatrix,
     0x712e43d7113ebffbULL},
    {"ideal_no_pairs", Model(Ideal, 1, 0), ShortMatrix, 0x88201fb960ff6465ULL},
    {"default_one_pair", Model(Default, 3, 1), ShortMatrix, 0x32d1a1f962dc9c0cULL},
    {"default_2048_pairs", Model(Default, 4, 2048), ShortMatrix, 0x68fd94be6ab4b562ULL},
    {"default_5000_pairs", Model(Default, 5, quorva_sim::MaxPairsPerRecording), ShortMatrix,
     0xfafb7152e335dcd9ULL},
    {"path_gain", DefaultWith([](quorva_sim::Config& c) { c.channelFaults[0].gainDb = -3.0; }),
     ShortMatrix, 0x8ae280f441e12254ULL},
    {"resonances", DefaultWith([](quorva_sim::Config& c) {
       c.channelFaults[0].resonances = {{2121.32, -6.0, 1.0}, {500.0, 3.0, 0.25}};
       c.channelFaults[1].resonances = {{1500.0, 4.0, 0.5}};
     }),
     ShortMatrix, 0x6118009f113ba435ULL},
    {"distortion", DefaultWith([](quorva_sim::Config& c) {
       c.channelFaults[0].addedSecondHarmonicPercent = 2.0;
       c.channelFaults[1].addedSecondHarmonicPercent = 100.0;
     }),
     ToneMatrix, 0x1046ff02402a26aaULL},
    {"dead_microphone_1", DefaultWith([](quorva_sim::Config& c) { c.deadMicrophones[0] = true; }),
     ShortMatrix, 0x8f8a816626da7354ULL},
    {"dead_microphone_2_ideal",
     [] {
       quorva_sim::Config c = Model(Ideal);
       c.deadMicrophones[1] = true;
       return c;
     }(),
     ShortMatrix, 0xa3ab3aa102c5cae4ULL},
    {"unit_spread", DefaultWith([](quorva_sim::Config& c) { c.unitSpreadDb = 1.5; }), ShortMatrix,
     0x5a623607bfbb9417ULL},
    {"calibrators", DefaultWith([](quorva_sim::Config& c) {
       c.calibrators[0] = quorva_sim::Calibrator{94.0, 1000};
       c.calibrators[1] = quorva_sim::Calibrator{114.0, 251};
     }),
     ShortMatrix, 0x4f145702ba8453e0ULL},
    {"calibrator_ideal_silent",
     [] {
       quorva_sim::Config c = Model(Ideal);
       c.calibrators[1] = quorva_sim::Calibrator{140.0, 11999};
       return c;
     }(),
     {{.recordings = 2}, {.recordings = 1, .reload = true}},
     0x3e2af323cf4e6075ULL},
    {"microphone_offsets", DefaultWith([](quorva_sim::Config& c) {
       c.microphoneOffsetDb = {-0.8, 2.5};
       c.calibrators[0] = quorva_sim::Calibrator{94.0, 750};
     }),
     ShortMatrix, 0xb9e4d3ee8c4b7748ULL},
    {"every_fault", DefaultWith([](quorva_sim::Config& c) {
       c.channelFaults[1].gainDb = 6.0;
       c.channelFaults[0].resonances = {{3000.0, 10.0, 2.0}};
       c.channelFaults[0].addedSecondHarmonicPercent = 5.0;
       c.unitSpreadDb = 3.0;
       c.calibrators[1] = quorva_sim::Calibrator{80.0, 440};
       c.microphoneOffsetDb = {1.0, -1.0};
     }),
     ToneMatrix, 0xeb2621f97940361fULL},
};

class RecordedWords : public testing::TestWithParam<Scenario> {};

TEST_P(RecordedWords, KeepTheirHash) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the hashes are those of GNU libc's sin and pow";
#endif
  const Scenario& scenario = GetParam();
  EXPECT_EQ(HashOfRecordings(scenario), scenario.hash)
      << scenario.name << ": 0x" << std::hex << HashOfRecordings(scenario);
}

INSTANTIATE_TEST_SUITE_P(Matrix, RecordedWords, testing::ValuesIn(Scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
