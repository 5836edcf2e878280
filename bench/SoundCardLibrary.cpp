/*
 * Drives the sound card's library through function pointers looked up at run time. The constructor
 * loads the library and binds its operations, and Open then hands it the program file that tones
 * and recordings work with. Settings go out as 32-bit words that Send lays out as bytes in one
 * staging array; recordings come back through a second array. Both arrays belong to the process,
 * not to an object, so calls from several threads at once would overwrite each other's data.
 */
#include "bench/SoundCardLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/System.h"

namespace soundcardbench {
namespace {

constexpr std::int32_t BytesPerWord = 4;
constexpr int BitsPerByte = 8;
constexpr std::uint32_t ByteMask = 0xff;
constexpr std::int32_t AmplitudesFunction = 101;
constexpr std::int32_t Channel1FrequencyFunction = 111;
constexpr std::int32_t Channel2FrequencyFunction = 112;
constexpr std::int32_t RecordFunction = 201;

// The staging and word arrays the programs hand the library.
ArrayType Staged;
ArrayIntType Words;

template <typename Function>
Function Bind(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("QUORVADLL has no ") + name);
  return reinterpret_cast<Function>(symbol);
}

void* LoadLibrary() {
  // Loaded once and kept: the library keeps a stream whose device has gone for the process's life.
  static void* const library =
      dlopen((SoundCardFolder() / "libQUORVADLL.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw std::runtime_error(dlerror());
  return library;
}

}  // namespace

bool UseTestJackServer() {
  const char* server = std::getenv("QUORVA_TEST_JACK_SERVER");
  if (server == nullptr) return false;
  setenv("JACK_DEFAULT_SERVER", server, 1);
  return true;
}

std::filesystem::path SoundCardFolder() {
  return std::filesystem::path(platform::ProgramFolder()) / "soundcard";
}

SoundCardLibrary::SoundCardLibrary() {
  void* library = LoadLibrary();
  // decltype only takes the signature from the header and never evaluates the name, so this adds
  // no link-time reference to the library.
  initialize_ = Bind<decltype(&QV_Initialize)>(library, "QV_Initialize");
  close_ = Bind<decltype(&QV_Close)>(library, "QV_Close");
  put_ = Bind<decltype(&QV_PutByteArray)>(library, "QV_PutByteArray");
  tx_ = Bind<decltype(&QV_DSPFuncTx)>(library, "QV_DSPFuncTx");
  rx_ = Bind<decltype(&QV_DSPFuncRx)>(library, "QV_DSPFuncRx");
  get_ = Bind<decltype(&QV_GetIntArray)>(library, "QV_GetIntArray");
}

bool SoundCardLibrary::Open() {
  const std::string path = (SoundCardFolder() / "Calib102.OUT").string();
  // A length byte, then the characters without a terminator: every byte starts as the length and
  // the copy overwrites all but the first, so "abc" becomes 3, 'a', 'b', 'c'.
  std::vector<std::uint8_t> text(path.size() + 1, static_cast<std::uint8_t>(path.size()));
  std::copy(path.begin(), path.end(), text.begin() + 1);
  return initialize_(text.data()) == 1;
}

void SoundCardLibrary::Close() { close_(); }

void SoundCardLibrary::Amplitudes(std::int32_t channel1, std::int32_t channel2) {
  Send(AmplitudesFunction, {channel1, channel2});
}

void SoundCardLibrary::Frequency(int channel, std::int32_t hz) {
  Send(channel == 1 ? Channel1FrequencyFunction : Channel2FrequencyFunction, {hz});
}

std::vector<std::int32_t> SoundCardLibrary::Record() {
  // The request carries no words, hence 0 bytes. The receive call then gives the size in bytes, so
  // 32 means 8 words; 0 yields an empty vector.
  tx_(RecordFunction, 0);
  const std::int32_t bytes = rx_(RecordFunction);
  const std::int32_t count = bytes / BytesPerWord;
  get_(&Words, count);
  return {Words, Words + count};
}

// Lays each word out lowest byte first whatever the host's byte order: 1000 (0x3E8) becomes E8 03
// 00 00. The bytes must be put before the function is sent with their count.
void SoundCardLibrary::Send(std::int32_t code, const std::vector<std::int32_t>& words) {
  for (std::size_t word = 0; word < words.size(); ++word) {
    const auto bits = static_cast<std::uint32_t>(words[word]);
    for (int byte = 0; byte < BytesPerWord; ++byte) {
      Staged[word * BytesPerWord + static_cast<std::size_t>(byte)] =
          static_cast<std::uint8_t>((bits >> (BitsPerByte * byte)) & ByteMask);
    }
  }
  const auto bytes = static_cast<std::int32_t>(words.size()) * BytesPerWord;
  put_(&Staged, bytes);
  tx_(code, bytes);
}

}  // namespace soundcardbench
