// The simulated device behind the seven operations. Each call is logged first (DSPFuncRx once its
// result is known), a refused one too, as the trace format says.
#include "quorvadll/Backend.h"
#include "quorvadll/CallRules.h"
#include "simulator/CallTrace.h"
#include "simulator/Device.h"

namespace quorva_sim {
namespace {

class SimulatorBackend final : public quorva_dll::Backend {
 public:
  void CallRefused(quorva_dll::Operation operation, std::int32_t count) override {
    Device& device = TheDevice();
    switch (operation) {
      case quorva_dll::Operation::Initialize:
        LogCall(device, InitializeLine(nullptr));
        return;
      case quorva_dll::Operation::PutByteArray:
        LogCall(device, PutByteArrayLine(count, {}, true));
        return;
      case quorva_dll::Operation::GetIntArray:
        LogCall(device, GetIntArrayLine(count, true));
        return;
    }
  }

  bool Initialize(const std::uint8_t* pathText) override {
    Device& device = TheDevice();
    LogCall(device, InitializeLine(pathText));
    LoadProgram(device, quorva_dll::InitializePath(pathText));
    return device.program != Program::None;
  }

  void Close() override {
    Device& device = TheDevice();
    LogCall(device, CloseLine());
    UnloadProgram(device);
  }

  const char* Version() override {
    Device& device = TheDevice();
    LogCall(device, VersionLine());
    return device.config.versionText ? device.config.versionText->c_str() : nullptr;
  }

  void PutBytes(std::span<const std::uint8_t> bytes) override {
    Device& device = TheDevice();
    LogCall(device, PutByteArrayLine(static_cast<std::int32_t>(bytes.size()), bytes, false));
    device.staged.assign(bytes.begin(), bytes.end());
  }

  void DspFunctionTx(std::int32_t code, std::int32_t count) override {
    Device& device = TheDevice();
    LogCall(device, DspFuncTxLine(code, count));
    RunFunction(device, code, count);
  }

  std::int32_t DspFunctionRx(std::int32_t code) override {
    Device& device = TheDevice();
    const std::int32_t bytes = ReadyBytes(device, code);
    LogCall(device, DspFuncRxLine(code, bytes));
    return bytes;
  }

  std::span<const std::int32_t> Recording(std::int32_t count) override {
    Device& device = TheDevice();
    LogCall(device, GetIntArrayLine(count, false));
    return device.recording;
  }
};

}  // namespace
}  // namespace quorva_sim

// The backend holds nothing of its own: every call reaches the process's current device, which
// the control interface may replace.
quorva_dll::Backend& quorva_dll::TheBackend() {
  static quorva_sim::SimulatorBackend backend;
  return backend;
}
