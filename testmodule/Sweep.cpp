#include "testmodule/Sweep.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "analysis/Sweep.h"
#include "conversions/Conversions.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/System.h"
#include "testmodule/Plots.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/Settings.h"
#include "testmodule/ToneOutput.h"

using conversions::FormatFixed;
using device::OutputChannel;

namespace {

// Holds SweepInProgress for the sweep's run, however it ends.
class SweepScope {
 public:
  SweepScope() { SweepInProgress = true; }
  ~SweepScope() { SweepInProgress = false; }
  SweepScope(const SweepScope&) = delete;
  SweepScope& operator=(const SweepScope&) = delete;
};

// Once the window has closed, its close handler has switched the tones off and closed the
// device: the sweep must not address the device, show a box or draw any more.
bool WindowClosed() { return ZidodORE->IsClosed(); }

// The level Spectrum shows at the step's bin, or none when the last recording failed and
// Spectrum still holds an earlier one.
std::optional<double> StepReading(int bin) {
  if (RecordingFailed) return std::nullopt;
  return Spectrum.at(static_cast<std::size_t>(bin));
}

}  // namespace

void TZidodORE::Button4Click() {
  if (SweepRunning) {
    SweepRunning = false;
    RecordCont.SetEnabled(true);
    UpdateCaptions();
  } else if (!SweepInProgress) {
    RunSweep();
  }
}

void RunSweep() {
  TZidodORE& form = *ZidodORE;
  SweepChannel = OutputChannel::None;
  if (form.CheckBox2.Checked()) SweepChannel = OutputChannel::Two;
  if (form.CheckBox1.Checked()) SweepChannel = OutputChannel::One;
  if (SweepChannel == OutputChannel::None) {
    ShowMessage(NoSweepChannelMessage);
    return;
  }
  const SweepScope inProgress;

  for (std::size_t i = 1; i < SweepResults.size(); ++i)
    SweepResults[i].Frequency = analysis::EmptyEntryFrequency;
  form.RecordCont.SetChecked(false);
  form.RecordCont.SetEnabled(false);

  // Through the check boxes' handlers, which leave only the swept channel's tone on.
  form.CheckBox1.SetChecked(false);
  form.CheckBox2.SetChecked(false);
  const ToneChannel channel = ToneChannelOf(form, SweepChannel);
  channel.onBox.SetChecked(true);
  if (channel.intensity == 0) channel.levelField.SetText(DefaultSweepLevelText);
  // The level field's value as its handler read it.
  SweepIntensity = channel.intensity;

  SweepRunning = true;
  UpdateCaptions();
  SweepCount = analysis::SweepSteps;
  for (std::int32_t s = 1; s <= SweepCount && SweepRunning; ++s) {
    const double f = analysis::SweepFrequency(s);
    const int bin = analysis::FrequencyBin(f, BinWidth);
    // Through the frequency field's handler, which sends the frequency and the tone.
    channel.frequencyField.SetText(FormatFixed(f, 0));
    Sleep(SweepPauseMs);
    form.Button3Click();
    // A close requested in the record handler's message box has been carried out by now.
    if (!WindowClosed()) Application().ProcessMessages();
    if (WindowClosed()) {
      SweepRunning = false;
      return;
    }
    SweepResults[static_cast<std::size_t>(s)] = {f, StepReading(bin)};
    Sleep(SweepPauseMs);
  }
  SweepRunning = false;
  channel.onBox.SetChecked(false);
  ClearClientArea();
  DisplayMode = DisplayedResult::SweepResult;
  DrawSweepPlot();
  UpdateCaptions();
  form.RecordCont.SetEnabled(true);
  // Clicks on the button queued during the last step and the end were made while it read
  // "Stop...": they arrive now, while the sweep is still in progress, and start nothing.
  Application().ProcessMessages();
}

void ClearClientArea() {
  TZidodORE& form = *ZidodORE;
  form.Canvas().Brush.color = form.Color();
  form.Canvas().FillRect({0, 0, form.ClientWidth(), form.ClientHeight()});
  DisplayMode = DisplayedResult::Nothing;
}
