// The device for one measurement: opened with the calibration program, driven with the test
// module's commands as its controls' handlers send them, and left with the tone off and closed.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "device/QuorvaDll.h"

namespace measure {

// The device or its program file cannot be used; what() says why.
class DeviceFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program file quorva-measure loads: `programFile` as given, or, when empty, the window's
// Calib102.OUT in the working directory. Throws DeviceFailure when the working directory cannot
// be read.
std::string ProgramFileToLoad(const std::string& programFile);

// How messages name the program file.
inline constexpr std::string_view ProgramFileRole = "DSP program file";

class DeviceSession {
 public:
  // Opens the device with the program at `programPath`. Before the device is touched, throws
  // DeviceFailure when the path is longer than the device takes, and FileRefused when no regular
  // file is there.
  explicit DeviceSession(const std::string& programPath);
  // Close(), unless done.
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // What the window sends when a channel's frequency field gets `text`: the frequency command
  // and the tone command, or nothing when the text is not a frequency it sends.
  void SetFrequency(std::int16_t channel, std::string_view text);
  // What it sends when a channel's level field gets a level: the tone command.
  void SetLevel(std::int16_t channel, std::int16_t level);
  // What it sends when a channel's output box is checked or unchecked: the tone command, and
  // nothing when the box already is so.
  void SwitchChannel(std::int16_t channel, bool on);
  // Both output boxes unchecked, channel 1's first.
  void SwitchBothOff();

  // As the window's close: both channels off, then the device closed.
  void Close();

 private:
  struct ChannelState {
    std::int16_t level = 0;
    bool on = false;
  };
  ChannelState& Channel(std::int16_t channel);
  void SendTone();

  ArrayType staging_{};
  std::array<ChannelState, 2> channels_;
  bool open_ = false;
};

}  // namespace measure
