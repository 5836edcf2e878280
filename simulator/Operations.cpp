// The seven operations of QUORVADLL on the simulated device. Each logs its call first; results:
// QV_Initialize 1 when a program was loaded, else 0; QV_Close 0; QV_PutByteArray the bytes
// staged; QV_DSPFuncTx 0; QV_DSPFuncRx the bytes ready; QV_GetIntArray the words copied. A
// refused call gives -1 and changes nothing.
#include <span>

#include "device/LibraryCallRules.h"
#include "device/QuorvaDll.h"
#include "simulator/CallTrace.h"
#include "simulator/Device.h"

using quorva_sim::Device;
using quorva_sim::TheDevice;

extern "C" {

QV_API std::int32_t QV_CALL QV_Initialize(const std::uint8_t* pathText) {
  Device& device = TheDevice();
  LogCall(device, quorva_sim::InitializeLine(pathText));
  // A null path is refused before LoadProgram, so the program already loaded keeps running.
  if (pathText == nullptr) return quorva_dll::Refused;
  LoadProgram(device, quorva_dll::InitializePath(pathText));
  // A result of 0 still means a change: the earlier program is gone and the outputs are silent.
  return device.program == quorva_sim::Program::None ? 0 : 1;
}

QV_API std::int32_t QV_CALL QV_Close() {
  Device& device = TheDevice();
  LogCall(device, quorva_sim::CloseLine());
  // Bytes staged earlier stay staged, and closing with no program loaded is harmless and also
  // gives 0.
  UnloadProgram(device);
  return 0;
}

QV_API const char* QV_CALL QV_DLLVer() {
  Device& device = TheDevice();
  LogCall(device, quorva_sim::VersionLine());
  // The text belongs to the device's configuration, so the pointer is good only until the device
  // is replaced.
  return device.config.versionText ? device.config.versionText->c_str() : nullptr;
}

QV_API std::int32_t QV_CALL QV_PutByteArray(const ArrayType* bytes, std::int32_t count) {
  Device& device = TheDevice();
  // Decided before logging because the line reports it, and before the span is made because only
  // an accepted pointer may be dereferenced. A refused call logs an empty span.
  const bool refused = quorva_dll::StagingRefused(bytes, count);
  const std::span<const std::uint8_t> staged =
      refused ? std::span<const std::uint8_t>()
              : std::span<const std::uint8_t>(*bytes, static_cast<std::size_t>(count));
  LogCall(device, quorva_sim::PutByteArrayLine(count, staged, refused));
  if (refused) return quorva_dll::Refused;
  // Replaces the earlier staged bytes rather than adding to them; they stay for later QV_DSPFuncTx
  // calls until staged anew.
  device.staged.assign(staged.begin(), staged.end());
  return count;
}

QV_API std::int32_t QV_CALL QV_DSPFuncTx(std::int32_t code, std::int32_t count) {
  Device& device = TheDevice();
  LogCall(device, quorva_sim::DspFuncTxLine(code, count));
  // RunFunction reports nothing back, so the result is 0 even when the code is unknown or the
  // payload too short.
  RunFunction(device, code, count);
  return 0;
}

QV_API std::int32_t QV_CALL QV_DSPFuncRx(std::int32_t code) {
  Device& device = TheDevice();
  // Worked out before logging because the line contains it; this changes nothing on the device.
  const std::int32_t bytes = ReadyBytes(device, code);
  LogCall(device, quorva_sim::DspFuncRxLine(code, bytes));
  return bytes;
}

QV_API std::int32_t QV_CALL QV_GetIntArray(ArrayIntType* words, std::int32_t count) {
  Device& device = TheDevice();
  const bool refused = quorva_dll::ReceiveRefused(words, count);
  LogCall(device, quorva_sim::GetIntArrayLine(count, refused));
  if (refused) return quorva_dll::Refused;
  // Counts words where QV_DSPFuncRx counts bytes: a recording of 8190 words is 32760 there and at
  // most 8190 here.
  return quorva_dll::CopyRecording(device.recording, words, count);
}

}  // extern "C"
