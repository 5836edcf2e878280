#include "bandpasses/BandGainPacket.h"

#include <cstddef>

#include "bandpasses/ProgramState.h"
#include "device/DspFunctions.h"
#include "device/QuorvaDll.h"
#include "platform/Conversions.h"

namespace {

constexpr int BitsPerByte = 8;
constexpr std::size_t SlotBytes = sizeof(std::int32_t);

void StoreSlot(ArrayType& bytes, int slot, std::int32_t value) {
  const auto pattern = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < SlotBytes; ++i)
    bytes[static_cast<std::size_t>(slot) * SlotBytes + i] =
        static_cast<std::uint8_t>(pattern >> (BitsPerByte * i));
}

}  // namespace

std::int32_t GainInTransmissionUnits(std::string_view text) {
  return Low32(std::int64_t{StrToInt(text)} * tranmissionGain);
}

void SendBandGains(const BandGains& gains) {
  for (int slot = 0; slot < BandGainSlots; ++slot)
    StoreSlot(TxArray, slot, slot < BandCount ? gains[static_cast<std::size_t>(slot)] : 0);
  QV_PutByteArray(&TxArray, BandGainsBytes);
  QV_DSPFuncTx(BandGainsFunction, BandGainsBytes);
}
