// What a device does behind the seven operations of QUORVADLL. The operations (Operations.cpp)
// check the arguments and make the results as CallRules.h says, once for every library; a library
// is one class derived from Backend and its TheBackend(), built with quorva_add_device_library.
#pragma once

#include <cstdint>
#include <span>

namespace quorva_dll {

// The operations whose arguments can be refused.
enum class Operation { Initialize, PutByteArray, GetIntArray };

class Backend {
 public:
  virtual ~Backend() = default;

  // A call the operations refused, as the caller made it (count 0 for QV_Initialize), before it
  // returns; the device must not change. A library with a call trace writes it here; others
  // leave it as it is.
  virtual void CallRefused(Operation /*operation*/, std::int32_t /*count*/) {}

  // QV_Initialize: loads the program in the file `pathText` names (a length byte, then the path's
  // bytes: InitializePath); true when a program is loaded.
  virtual bool Initialize(const std::uint8_t* pathText) = 0;
  virtual void Close() = 0;
  // QV_DLLVer: a zero-terminated text the library keeps, or null.
  virtual const char* Version() = 0;
  // QV_PutByteArray: stages the bytes for the next DSP function.
  virtual void PutBytes(std::span<const std::uint8_t> bytes) = 0;
  virtual void DspFunctionTx(std::int32_t code, std::int32_t count) = 0;
  // QV_DSPFuncRx: the bytes function `code` has ready.
  virtual std::int32_t DspFunctionRx(std::int32_t code) = 0;
  // QV_GetIntArray: the recording whose first `count` words the caller gets (zeros past its
  // end); it stays valid until the next call.
  virtual std::span<const std::int32_t> Recording(std::int32_t count) = 0;
};

// The device of the process, which each library defines once.
Backend& TheBackend();

}  // namespace quorva_dll
