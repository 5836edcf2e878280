// The seven operations of QUORVADLL over the library's Backend. Results: QV_Initialize 1 when a
// program was loaded, else 0; QV_Close 0; QV_PutByteArray the bytes staged; QV_DSPFuncTx 0;
// QV_DSPFuncRx the bytes ready; QV_GetIntArray the words copied. A refused call gives -1 and
// changes nothing.
#include <cstddef>
#include <span>

#include "device/QuorvaDll.h"
#include "quorvadll/Backend.h"
#include "quorvadll/CallRules.h"

using quorva_dll::Backend;
using quorva_dll::Operation;
using quorva_dll::TheBackend;

extern "C" {

QV_API std::int32_t QV_CALL QV_Initialize(const std::uint8_t* pathText) {
  Backend& backend = TheBackend();
  if (pathText == nullptr) {
    backend.CallRefused(Operation::Initialize, 0);
    return quorva_dll::Refused;
  }
  return backend.Initialize(pathText) ? 1 : 0;
}

QV_API std::int32_t QV_CALL QV_Close() {
  TheBackend().Close();
  return 0;
}

QV_API const char* QV_CALL QV_DLLVer() { return TheBackend().Version(); }

QV_API std::int32_t QV_CALL QV_PutByteArray(const ArrayType* bytes, std::int32_t count) {
  Backend& backend = TheBackend();
  if (quorva_dll::StagingRefused(bytes, count)) {
    backend.CallRefused(Operation::PutByteArray, count);
    return quorva_dll::Refused;
  }
  backend.PutBytes(std::span<const std::uint8_t>(*bytes, static_cast<std::size_t>(count)));
  return count;
}

QV_API std::int32_t QV_CALL QV_DSPFuncTx(std::int32_t code, std::int32_t count) {
  TheBackend().DspFunctionTx(code, count);
  return 0;
}

QV_API std::int32_t QV_CALL QV_DSPFuncRx(std::int32_t code) {
  return TheBackend().DspFunctionRx(code);
}

QV_API std::int32_t QV_CALL QV_GetIntArray(ArrayIntType* words, std::int32_t count) {
  Backend& backend = TheBackend();
  if (quorva_dll::ReceiveRefused(words, count)) {
    backend.CallRefused(Operation::GetIntArray, count);
    return quorva_dll::Refused;
  }
  return quorva_dll::CopyRecording(backend.Recording(count), words, count);
}

}  // extern "C"
