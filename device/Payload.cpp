/*
 * Stages integers byte by byte in a caller's array and hands that array to the device.
 */
#include "device/Payload.h"

#include <stdexcept>
#include <string>

namespace device {

void StagePayloadWord(ArrayType& bytes, std::size_t byteOffset, std::int32_t value) {
  // Subtracting on the constant side avoids wrap-around for a huge offset; the last valid one is
  // 39996.
  if (byteOffset > sizeof(ArrayType) - PayloadWordBytes)
    throw std::out_of_range("A payload word at byte " + std::to_string(byteOffset) +
                            " lies outside the staging array");
  // Shifting the unsigned bits gives the same bytes on any host: -2 becomes FE FF FF FF.
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < PayloadWordBytes; ++i)
    bytes[byteOffset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void SendPayload(const ArrayType& bytes, std::int32_t function, std::int32_t count) {
  QV_PutByteArray(&bytes, count);
  QV_DSPFuncTx(function, count);
}

}  // namespace device
