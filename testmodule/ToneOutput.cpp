/*
 * Turns changes to either channel's controls into device commands. The form's handlers bundle one
 * channel's controls and state with ToneChannelOf and pass them to a function shared by both
 * channels, which updates the state and then sends. The level bar and the "fn" button send nothing
 * themselves: they write the text of a field, and that field's change handler does the rest.
 * SettingScrollBar stops the level field and its bar from triggering each other in a circle.
 */
#include "testmodule/ToneOutput.h"

#include <optional>
#include <string>

#include "conversions/Conversions.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"

using conversions::DecimalReading;
using conversions::IntToStr;
using conversions::Low16;
using conversions::ReadDecimalNumber;
using conversions::ReadWholeNumber;
using device::ChannelAmplitude;
using device::FrequencyFunction;
using device::FrequencyToSend;
using device::OutputChannel;
using device::SendFrequencyCommand;
using device::SendToneAmplitudes;

namespace {

constexpr OutputChannel Channel1 = OutputChannel::One;
constexpr OutputChannel Channel2 = OutputChannel::Two;

}  // namespace

// One command carries both amplitudes, so a change on one channel sends the other's again. Callers
// must update the on flag or the level first, since both are read here.
void SendToneCommand() {
  const std::int32_t amplitude1 = ChannelAmplitude(Chn1On, Chn1Intensity);
  ShowChannelIndicator(Channel1, amplitude1 > 0);
  const std::int32_t amplitude2 = ChannelAmplitude(Chn2On, Chn2Intensity);
  ShowChannelIndicator(Channel2, amplitude2 > 0);
  SendToneAmplitudes(TxArray, amplitude1, amplitude2);
}

// A channel's two indicators lie on the same spot, so exactly one of them is left visible.
void ShowChannelIndicator(OutputChannel channel, bool on) {
  TZidodORE& form = *ZidodORE;
  TSpeedButton& onIndicator = channel == Channel1 ? form.SpeedButton3 : form.SpeedButton4;
  TSpeedButton& offIndicator = channel == Channel1 ? form.SpeedButton1 : form.SpeedButton2;
  onIndicator.SetVisible(on);
  offIndicator.SetVisible(!on);
}

std::string_view PresetFrequency(std::int16_t& presetIndex) {
  // The index is a reference, so the correction reaches the caller's counter: 12 becomes 1 and
  // gives "250", while 4 stays and gives "1000".
  if (presetIndex < 1 || presetIndex > static_cast<int>(PresetFrequencies.size())) presetIndex = 1;
  return PresetFrequencies[static_cast<std::size_t>(presetIndex - 1)];
}

ToneChannel ToneChannelOf(TZidodORE& form, OutputChannel channel) {
  if (channel == Channel1) {
    // The values are matched to the struct's members by position, and swapping the two edit fields
    // would still compile. The members are references, so handlers change the real controls and
    // variables even through a const ToneChannel.
    return {Channel1,      form.Edit1,    form.Edit2, form.ScrollBar1, form.CheckBox1,
            Chn1Frequency, Chn1Intensity, Chn1On,     Chn1PresetIndex};
  }
  return {Channel2,      form.Edit3,    form.Edit4, form.ScrollBar2, form.CheckBox2,
          Chn2Frequency, Chn2Intensity, Chn2On,     Chn2PresetIndex};
}

void FrequencyFieldChanged(const ToneChannel& channel) {
  const DecimalReading reading = ReadDecimalNumber(channel.frequencyField.Text());
  channel.frequency = reading.value;
  const std::optional<std::int32_t> hertz = FrequencyToSend(reading);
  // The value read has been stored by now even if there is nothing to send; the device then gets
  // neither command.
  if (!hertz) return;
  SendFrequencyCommand(TxArray, FrequencyFunction(channel.output), *hertz);
  SendToneCommand();
}

void LevelFieldChanged(const ToneChannel& channel) {
  channel.intensity = Low16(ReadWholeNumber(channel.levelField.Text()).value);
  // Without the flag, moving the bar could run LevelBarChanged, which would rewrite the field
  // during typing. For "080" the level is 80 and the bar goes to 20, and the field would turn into
  // "80".
  SettingScrollBar = true;
  channel.levelBar.SetPosition(LevelBarMax - channel.intensity);
  SettingScrollBar = false;
  SendToneCommand();
}

void LevelBarChanged(const ToneChannel& channel) {
  if (SettingScrollBar) return;
  // Position 20 gives the text "80". The level itself is stored and sent by LevelFieldChanged.
  channel.levelField.SetText(IntToStr(LevelBarMax - channel.levelBar.Position()));
}

void PresetButtonClicked(const ToneChannel& channel) {
  // The index advances before the lookup: from 11 it goes to 12, which PresetFrequency sets back
  // to 1.
  channel.presetIndex = static_cast<std::int16_t>(channel.presetIndex + 1);
  channel.frequencyField.SetText(std::string(PresetFrequency(channel.presetIndex)));
}

void OutputButtonPressed(const ToneChannel& channel) {
  channel.on = true;
  channel.onBox.SetChecked(true);
  // Needed even though checking the box can send the command through OnBoxClicked: a box that was
  // already checked does not change.
  SendToneCommand();
  // SendToneCommand shows "off" for an amplitude of 0; this keeps the indicator on while the
  // button is held.
  ShowChannelIndicator(channel.output, true);
}

void OutputButtonReleased(const ToneChannel& channel) {
  // Releasing switches the channel off even if its box was checked before the press.
  channel.on = false;
  channel.onBox.SetChecked(false);
  SendToneCommand();
  ShowChannelIndicator(channel.output, false);
}

void OnBoxClicked(const ToneChannel& channel) {
  // The box decides the flag, so code that checks or unchecks it, such as FormClose and RunSweep,
  // switches the tone as well.
  channel.on = channel.onBox.Checked();
  SendToneCommand();
}

void TZidodORE::CheckBox1Click() { OnBoxClicked(ToneChannelOf(*this, Channel1)); }
void TZidodORE::CheckBox2Click() { OnBoxClicked(ToneChannelOf(*this, Channel2)); }
// The fields are not numbered by channel: Edit1 and Edit3 hold the frequencies, Edit2 and Edit4
// the levels.
void TZidodORE::Edit1Change() { FrequencyFieldChanged(ToneChannelOf(*this, Channel1)); }
void TZidodORE::Edit3Change() { FrequencyFieldChanged(ToneChannelOf(*this, Channel2)); }
void TZidodORE::Edit2Change() { LevelFieldChanged(ToneChannelOf(*this, Channel1)); }
void TZidodORE::Edit4Change() { LevelFieldChanged(ToneChannelOf(*this, Channel2)); }
void TZidodORE::ScrollBar1Change() { LevelBarChanged(ToneChannelOf(*this, Channel1)); }
void TZidodORE::ScrollBar2Change() { LevelBarChanged(ToneChannelOf(*this, Channel2)); }
void TZidodORE::Button1MouseDown() { OutputButtonPressed(ToneChannelOf(*this, Channel1)); }
void TZidodORE::Button2MouseDown() { OutputButtonPressed(ToneChannelOf(*this, Channel2)); }
void TZidodORE::Button1MouseUp() { OutputButtonReleased(ToneChannelOf(*this, Channel1)); }
void TZidodORE::Button2MouseUp() { OutputButtonReleased(ToneChannelOf(*this, Channel2)); }
void TZidodORE::Button5Click() { PresetButtonClicked(ToneChannelOf(*this, Channel1)); }
void TZidodORE::Button6Click() { PresetButtonClicked(ToneChannelOf(*this, Channel2)); }
