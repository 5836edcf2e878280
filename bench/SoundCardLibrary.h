// The sound card's QUORVADLL of bin/soundcard in a benchmark's own process, loaded as the
// programs load it, on the JACK server of scripts/with-jack.sh: its program opened, tones set and
// recordings made through its seven operations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "device/QuorvaDll.h"

namespace soundcardbench {

inline constexpr int Pairs = 4095;

// Points JACK's clients at the server of scripts/with-jack.sh (QUORVA_TEST_JACK_SERVER); false
// where there is none.
bool UseTestJackServer();

// The folder of the library and its program files, bin/soundcard beside the benchmark.
std::filesystem::path SoundCardFolder();

class SoundCardLibrary {
 public:
  // Loads the library; throws std::runtime_error naming what is missing.
  SoundCardLibrary();

  // Loads the calibration program, which opens the stream on the configuration that
  // QUORVA_SOUNDCARD_CONFIG names: whether it did.
  bool Open();
  void Close();
  // Amplitudes of both channels (function 101), the frequency of channel 1 or 2 (111, 112).
  void Amplitudes(std::int32_t channel1, std::int32_t channel2);
  void Frequency(int channel, std::int32_t hz);
  // Function 201 and its words as a program reads them back; none for a failed recording.
  std::vector<std::int32_t> Record();

 private:
  void Send(std::int32_t code, const std::vector<std::int32_t>& words);

  decltype(&QV_Initialize) initialize_;
  decltype(&QV_Close) close_;
  decltype(&QV_PutByteArray) put_;
  decltype(&QV_DSPFuncTx) tx_;
  decltype(&QV_DSPFuncRx) rx_;
  decltype(&QV_GetIntArray) get_;
};

}  // namespace soundcardbench
