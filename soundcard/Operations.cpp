// The seven operations of QUORVADLL on a sound card. Results as the simulated device gives them:
// QV_Initialize 1 when a program was loaded, else 0; QV_Close 0; QV_PutByteArray the bytes
// staged; QV_DSPFuncTx 0; QV_DSPFuncRx the bytes ready; QV_GetIntArray the words copied. A
// refused call gives -1 and changes nothing.
#include <algorithm>
#include <span>
#include <string_view>

#include "device/QuorvaDll.h"
#include "soundcard/SoundCard.h"

using quorva_soundcard::SoundCard;
using quorva_soundcard::TheSoundCard;

namespace {

constexpr std::int32_t Refused = -1;
constexpr std::int32_t StagingBytes = static_cast<std::int32_t>(sizeof(ArrayType));
constexpr std::int32_t ReceiveWords =
    static_cast<std::int32_t>(sizeof(ArrayIntType) / sizeof(std::int32_t));

}  // namespace

extern "C" {

QV_API std::int32_t QV_CALL QV_Initialize(const std::uint8_t* pathText) {
  if (pathText == nullptr) return Refused;
  SoundCard& card = TheSoundCard();
  LoadProgram(card, std::string_view(reinterpret_cast<const char*>(pathText + 1), pathText[0]));
  return card.program == quorva_soundcard::Program::None ? 0 : 1;
}

QV_API std::int32_t QV_CALL QV_Close() {
  UnloadProgram(TheSoundCard());
  return 0;
}

QV_API const char* QV_CALL QV_DLLVer() { return quorva_soundcard::VersionText; }

QV_API std::int32_t QV_CALL QV_PutByteArray(const ArrayType* bytes, std::int32_t count) {
  if (bytes == nullptr || count < 0 || count > StagingBytes) return Refused;
  TheSoundCard().staged.assign(*bytes, *bytes + count);
  return count;
}

QV_API std::int32_t QV_CALL QV_DSPFuncTx(std::int32_t code, std::int32_t count) {
  RunFunction(TheSoundCard(), code, count);
  return 0;
}

QV_API std::int32_t QV_CALL QV_DSPFuncRx(std::int32_t code) {
  return ReadyBytes(TheSoundCard(), code);
}

QV_API std::int32_t QV_CALL QV_GetIntArray(ArrayIntType* words, std::int32_t count) {
  if (words == nullptr || count < 0 || count > ReceiveWords) return Refused;
  const std::vector<std::int32_t>& recording = TheSoundCard().recording;
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t recorded = std::min(wanted, recording.size());
  std::copy_n(recording.begin(), recorded, *words);
  std::fill(*words + recorded, *words + wanted, 0);
  return count;
}

}  // extern "C"
