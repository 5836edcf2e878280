// The seven operations of QUORVADLL on a sound card. Results as the simulated device gives them:
// QV_Initialize 1 when a program was loaded, else 0; QV_Close 0; QV_PutByteArray the bytes
// staged; QV_DSPFuncTx 0; QV_DSPFuncRx the bytes ready; QV_GetIntArray the words copied. A
// refused call gives -1 and changes nothing.
#include "device/LibraryCallRules.h"
#include "device/QuorvaDll.h"
#include "soundcard/SoundCard.h"

using quorva_soundcard::SoundCard;
using quorva_soundcard::TheSoundCard;

extern "C" {

QV_API std::int32_t QV_CALL QV_Initialize(const std::uint8_t* pathText) {
  if (pathText == nullptr) return quorva_dll::Refused;
  SoundCard& card = TheSoundCard();
  LoadProgram(card, quorva_dll::InitializePath(pathText));
  return card.program == quorva_soundcard::Program::None ? 0 : 1;
}

QV_API std::int32_t QV_CALL QV_Close() {
  UnloadProgram(TheSoundCard());
  return 0;
}

QV_API const char* QV_CALL QV_DLLVer() { return quorva_soundcard::VersionText; }

QV_API std::int32_t QV_CALL QV_PutByteArray(const ArrayType* bytes, std::int32_t count) {
  if (quorva_dll::StagingRefused(bytes, count)) return quorva_dll::Refused;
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
  if (quorva_dll::ReceiveRefused(words, count)) return quorva_dll::Refused;
  return quorva_dll::CopyRecording(TheSoundCard().recording, words, count);
}

}  // extern "C"
