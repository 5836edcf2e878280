/*
 * Drives the two output channels and keeps what was last asked of them. The tone command carries
 * both channels' amplitudes at once, so each change is first stored in channels_ and SendTone then
 * sends the pair. Commands are built in the shared staging_ array, and open_ makes closing happen
 * once, whether by Close or by the destructor.
 */
#include "measure/DeviceSession.h"

#include "conversions/Conversions.h"
#include "device/Channel.h"
#include "device/DeviceLibrary.h"
#include "device/DspFunctions.h"
#include "device/ToneCommands.h"
#include "measure/FileChecks.h"
#include "platform/System.h"

namespace measure {

using conversions::ReadDecimalNumber;
using device::CalibrationProgramName;
using device::ChannelAmplitude;
using device::FrequencyFunction;
using device::FrequencyToSend;
using device::InitializeDevice;
using device::MaxPathTextBytes;
using device::OutputChannel;
using device::ProgramFilePath;
using device::SendFrequencyCommand;
using device::SendToneAmplitudes;

std::string ProgramFileToLoad(const std::string& programFile) {
  if (!programFile.empty()) return programFile;
  const platform::CurrentDirectory dir = platform::ReadCurrentDir();
  if (!dir.failure.empty())
    throw DeviceFailure("the working directory cannot be read (" + dir.failure + "), so no " +
                        CalibrationProgramName + " is found there");
  return ProgramFilePath(dir.path, CalibrationProgramName);
}

DeviceSession::DeviceSession(const std::string& programPath) {
  // The device would get the path cut, which names another file or none.
  if (programPath.size() > MaxPathTextBytes) {
    throw DeviceFailure("the path of the DSP program file '" + programPath + "' is " +
                        std::to_string(programPath.size()) + " bytes long, more than the " +
                        std::to_string(MaxPathTextBytes) + " the device takes");
  }
  CheckFileToRead({programPath, ProgramFileRole});
  InitializeDevice(programPath);
  // Set only once the device is initialised. If the constructor throws earlier, the destructor
  // does not run and nothing is closed.
  open_ = true;
}

DeviceSession::~DeviceSession() { Close(); }

// Channels count from 1, the array from 0. Channel 0 becomes a huge index after the cast, so at()
// throws instead of reaching outside the array.
DeviceSession::ChannelState& DeviceSession::Channel(std::int16_t channel) {
  return channels_.at(static_cast<std::size_t>(channel - 1));
}

void DeviceSession::SendTone() {
  SendToneAmplitudes(staging_, ChannelAmplitude(channels_[0].on, channels_[0].level),
                     ChannelAmplitude(channels_[1].on, channels_[1].level));
}

// Text that gives no frequency to send leaves the device as it was. The frequency is not stored in
// channels_, only sent.
void DeviceSession::SetFrequency(std::int16_t channel, std::string_view text) {
  const std::optional<std::int32_t> hertz = FrequencyToSend(ReadDecimalNumber(text));
  if (!hertz) return;
  SendFrequencyCommand(staging_, FrequencyFunction(static_cast<OutputChannel>(channel)), *hertz);
  SendTone();
}

// The level is kept even while the channel is off, so a later SwitchChannel uses it.
void DeviceSession::SetLevel(std::int16_t channel, std::int16_t level) {
  Channel(channel).level = level;
  SendTone();
}

void DeviceSession::SwitchChannel(std::int16_t channel, bool on) {
  ChannelState& state = Channel(channel);
  if (state.on == on) return;
  state.on = on;
  SendTone();
}

void DeviceSession::SwitchBothOff() {
  for (const OutputChannel channel : {OutputChannel::One, OutputChannel::Two})
    SwitchChannel(static_cast<std::int16_t>(channel), false);
}

// The channels go off before QV_Close, while the device still takes commands. A second call
// returns at once.
void DeviceSession::Close() {
  if (!open_) return;
  SwitchBothOff();
  QV_Close();
  open_ = false;
}

}  // namespace measure
