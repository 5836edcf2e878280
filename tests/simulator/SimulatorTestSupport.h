// Driving the simulated device the way the programs do, for the simulator's own tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/SimulatorControl.h"

namespace simtest {

inline constexpr int Microphone1 = 0;
inline constexpr int Microphone2 = 1;

// One length byte and up to 255 bytes, as QV_Initialize takes a path.
std::vector<std::uint8_t> LengthPrefixed(std::string_view bytes);

// The folder the DSP program files were copied to.
std::filesystem::path BinDir();
// Opens the device with the program file `name` from BinDir().
void LoadProgramFile(std::string_view name);

// QV_PutByteArray then QV_DSPFuncTx with the same count.
void SendPayload(std::int32_t code, std::span<const std::uint8_t> payload);
void SendPayloadWords(std::int32_t code, std::span<const std::int32_t> words);
void SendTone(std::int32_t amplitude1, std::int32_t amplitude2);
void SendFrequency(int channel, std::int32_t frequencyHz);
// 201, its byte count and the words, as the test module reads a recording back.
std::vector<std::int32_t> RecordWords();

// One microphone's samples of interleaved words (microphone 2 first in each pair).
std::vector<double> MicrophoneSamples(std::span<const std::int32_t> words, int microphone);

// A file name in the temporary folder for the running test, removed first.
std::filesystem::path FreshTempFile(std::string_view suffix);
std::vector<std::string> ReadLines(const std::filesystem::path& file);

// The ideal model with the given pairs per recording and no trace.
quorva_sim::Config IdealConfig(std::int32_t pairs = quorva_sim::DefaultPairsPerRecording);

}  // namespace simtest
