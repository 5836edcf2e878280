/*
 * Carries the window from start-up to close and applies the menu choices. FormCreate loads the
 * device library; FormShow sets the start values, initialises the device and fills the channel
 * fields, whose handlers send the first commands. The time plot and distortion choices store a
 * setting, rewrite the captions from it and refresh the window, in that order. FormClose silences
 * the channels and stops the timer before it closes the device.
 */
#include "testmodule/Settings.h"

#include "conversions/Conversions.h"
#include "device/DeviceLibrary.h"
#include "device/QuorvaDll.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "testmodule/ProgramState.h"
#include "testmodule/QuorvaTest1.h"
#include "testmodule/ToneOutput.h"

using conversions::FormatFixed;
using device::CalibrationProgramName;
using device::InitializeDeviceInDirectory;
using device::LoadDeviceLibrary;

// The caption of ResultPlotType1 is not rewritten here: FormShow and the two scale handlers set it
// together with ResultPlotScale. The button's caption follows SweepRunning, so code that changes
// that flag has to call this afterwards.
void UpdateCaptions() {
  TZidodORE& form = *ZidodORE;
  form.StimulusSamplingRate1.SetCaption("Sampling Rate: " + FormatFixed(SampleRate, 0, 8) + " Hz");
  form.Microphone1.SetCaption("&Microphone Sensitivity: " + FormatFixed(MicSensitivity, 4) +
                              " V/Pa");
  form.TimeDomain1.SetCaption(TimePlotMode == StandardTimePlot ? "&Time Plot: Standard"
                                                               : "&Time Plot: Compressed");
  form.DistortionCalculation1.SetCaption(DistortionMode == HarmonicDistortion
                                             ? "&Distortion Calculation: Harmonic (THD)"
                                             : "&Distortion Calculation: Total (TDC)");
  form.Button4.SetCaption(SweepRunning ? "Stop..." : "Multifrequency");
}

std::string DeviceVersionText() {
  const char* text = QV_DLLVer();
  std::string bytes;
  if (text != nullptr) {
    // The length is tested before the byte is read, so text[254] is the last byte touched even
    // when no terminator has been met.
    while (bytes.size() < MaxVersionTextBytes && text[bytes.size()] != '\0') {
      bytes += text[bytes.size()];
    }
  }
  return platform::FromSystemCodePage(bytes);
}

void TZidodORE::FormCreate() { hdll = LoadDeviceLibrary(ShowMessage); }

void TZidodORE::FormShow() {
  FullScaleCounts = analysis::TimeFullScaleCounts;
  FullScaleVolts = analysis::TimeFullScaleVolts;
  SweepRunning = false;

  SampleRate = analysis::SampleRateHz;
  FFTSize = analysis::TransformLength;
  // Derived from the two values above, so it must be recomputed if either changes; the sweep uses
  // it to turn a frequency into a bin.
  BinWidth = SampleRate / FFTSize;

  SweepCount = 0;
  SpecZoom = 1;
  TimeZoom = 1;
  MicSensitivity = 5.0;
  SettingScrollBar = false;

  ResultPlotType1.SetCaption(NormalizedScaleCaption);
  ResultPlotScale = NormalizedResultScale;
  DisplayMode = DisplayedResult::Nothing;

  // Must precede the field texts below, because their handlers send commands to the device at
  // once.
  InitializeDeviceInDirectory(platform::ReadCurrentDir(), CalibrationProgramName);

  // Through the fields' handlers, which set the channels' levels and frequencies and send them;
  // each field's text differs from its start text, so every handler runs.
  Edit2.SetText("0");
  Edit4.SetText("0");
  // Both levels are already 0 here, so the tone commands that follow the frequency commands are
  // computed from 0 and not from the 90 the fields start with.
  Edit1.SetText("1000");
  Edit3.SetText("1000");

  // TimePlotMode and DistortionMode are not set in this handler, so their captions show whatever
  // those two held before.
  UpdateCaptions();
  Sleep(StartUpPauseMs);
  SendToneCommand();
}

void TZidodORE::FormClose() {
  // Through the check boxes' handlers, which switch a sounding channel off.
  CheckBox1.SetChecked(false);
  CheckBox2.SetChecked(false);
  // A later tick with "Record Continuously" checked would start a recording on a closed device.
  Timer1.SetEnabled(false);
  Timer1.SetInterval(0);
  DisplayMode = DisplayedResult::Nothing;
  // Comes last because unchecking the boxes above still sends tone commands.
  QV_Close();
}

void TZidodORE::Exit1Click() { Close(); }

void TZidodORE::Standard1Click() {
  TimePlotMode = StandardTimePlot;
  UpdateCaptions();
  Refresh();
}

void TZidodORE::Compressed1Click() {
  TimePlotMode = CompressedTimePlot;
  UpdateCaptions();
  Refresh();
}

void TZidodORE::Harmonic1Click() {
  DistortionMode = HarmonicDistortion;
  UpdateCaptions();
  Refresh();
}

void TZidodORE::All1Click() {
  DistortionMode = TotalDistortion;
  UpdateCaptions();
  Refresh();
}

void TZidodORE::Absolute2Click() {
  ResultPlotType1.SetCaption(AbsoluteScaleCaption);
  ResultPlotScale = AbsoluteResultScale;
  Refresh();
}

void TZidodORE::Normalized2Click() {
  ResultPlotType1.SetCaption(NormalizedScaleCaption);
  ResultPlotScale = NormalizedResultScale;
  Refresh();
}

void TZidodORE::Button7Click() { Panel3.Hide(); }

void TZidodORE::Button12Click() { ShowMessage(DeviceVersionText()); }

void TZidodORE::Timer1Timer() {
  // A tick that comes while a recording waits in its message box would nest another recording.
  if (RecordingInProgress) return;
  // RunSweep unchecks and disables this box, so ticks during a sweep add no recordings of their
  // own.
  if (RecordCont.Checked()) Button3.Click();
}
