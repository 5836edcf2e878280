// DSP payloads: signed 32-bit two's-complement integers, least significant byte first, staged
// with QV_PutByteArray and sent with QV_DSPFuncTx with the same byte count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/QuorvaDll.h"

namespace device {

inline constexpr std::size_t PayloadWordBytes = sizeof(std::int32_t);

// Writes value at byteOffset of bytes, least significant byte first; throws std::out_of_range
// when the word would not lie wholly inside the array.
void StagePayloadWord(ArrayType& bytes, std::size_t byteOffset, std::int32_t value);

// Stages the first count bytes and runs DSP function `function` on them.
void SendPayload(const ArrayType& bytes, std::int32_t function, std::int32_t count);

}  // namespace device
