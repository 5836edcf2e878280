// The sound card behind the seven operations. It keeps no call trace: problems go to standard
// error as SoundCard.h says.
#include "quorvadll/Backend.h"
#include "quorvadll/CallRules.h"
#include "soundcard/SoundCard.h"

namespace quorva_soundcard {
namespace {

class SoundCardBackend final : public quorva_dll::Backend {
 public:
  bool Initialize(const std::uint8_t* pathText) override {
    SoundCard& card = TheSoundCard();
    LoadProgram(card, quorva_dll::InitializePath(pathText));
    return card.program != Program::None;
  }

  void Close() override { UnloadProgram(TheSoundCard()); }

  const char* Version() override { return VersionText; }

  void PutBytes(std::span<const std::uint8_t> bytes) override {
    TheSoundCard().staged.assign(bytes.begin(), bytes.end());
  }

  void DspFunctionTx(std::int32_t code, std::int32_t count) override {
    RunFunction(TheSoundCard(), code, count);
  }

  std::int32_t DspFunctionRx(std::int32_t code) override {
    return ReadyBytes(TheSoundCard(), code);
  }

  std::span<const std::int32_t> Recording(std::int32_t /*count*/) override {
    return TheSoundCard().recording;
  }
};

}  // namespace
}  // namespace quorva_soundcard

// The backend holds nothing of its own: every call reaches the process's one sound card.
quorva_dll::Backend& quorva_dll::TheBackend() {
  static quorva_soundcard::SoundCardBackend backend;
  return backend;
}
