/*
 * Turns the fields' dB texts into integer gains and lays them out in the shared buffer before the
 * device function is run.
 */
#include "bandpasses/BandGainPacket.h"

#include <cstddef>

#include "bandpasses/ProgramState.h"
#include "conversions/Conversions.h"
#include "device/DspFunctions.h"
#include "device/Payload.h"

using conversions::Low32;
using device::BandGainSlots;
using device::BandGainsBytes;
using device::BandGainsFunction;
using device::PayloadWordBytes;
using device::SendPayload;
using device::StagePayloadWord;

std::int32_t GainInTransmissionUnits(std::string_view text) {
  // Widened before multiplying, so Low32 gets the whole product; "-3" gives -3000.
  return Low32(std::int64_t{StrToInt(text)} * tranmissionGain);
}

void SendBandGains(const BandGains& gains) {
  // Counting from 0, slot 9 at byte 36 is the first zero.
  for (int slot = 0; slot < BandGainSlots; ++slot)
    StagePayloadWord(TxArray, static_cast<std::size_t>(slot) * PayloadWordBytes,
                     slot < BandCount ? gains[static_cast<std::size_t>(slot)] : 0);
  SendPayload(TxArray, BandGainsFunction, BandGainsBytes);
}
