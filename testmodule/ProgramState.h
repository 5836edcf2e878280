// The test module's program-wide state: the settings, the device buffers and the signal
// arrays. Everything starts zero when the program loads; FormShow sets the start values.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/Constants.h"
#include "analysis/Sweep.h"
#include "device/Channel.h"
#include "device/QuorvaDll.h"
#include "platform/System.h"

using analysis::SignalArray;

// What the repaint redraws.
enum class DisplayedResult : std::int16_t {
  Nothing = 0,
  Recording = 1,    // the time plot and the spectrum of the last recording
  SweepResult = 2,  // the multifrequency result plot
};

// Settings.
extern double SampleRate;
extern std::int32_t FFTSize;
extern double BinWidth;
extern double FullScaleCounts;
extern double FullScaleVolts;
extern double MicSensitivity;
extern bool SweepRunning;
extern std::int32_t SweepCount;
extern std::int32_t SpecZoom;
extern std::int32_t TimeZoom;
extern double ResultPlotScale;
extern DisplayedResult DisplayMode;
extern std::int16_t TimePlotMode;
extern std::int16_t DistortionMode;
extern platform::ModuleHandle hdll;

// Tone output.
extern double Chn1Frequency;
extern double Chn2Frequency;
extern std::int16_t Chn1Intensity;
extern std::int16_t Chn2Intensity;
extern bool Chn1On;
extern bool Chn2On;
extern bool SettingScrollBar;
extern std::int16_t Chn1PresetIndex;
extern std::int16_t Chn2PresetIndex;

// Device buffers.
extern ArrayType TxArray;
extern ArrayIntType RxArray;

// Signals of the last recording.
extern SignalArray Mic1Data;
extern SignalArray Mic2Data;
extern SignalArray AnalysisData;
// The plotted microphone's samples as recorded, kept for redraws of the time plot after the
// transform has overwritten AnalysisData.
extern SignalArray RecordedSamples;
extern SignalArray Spectrum;
extern SignalArray SortedSpectrum;
extern double TimeAmp;
// The bin under the cursor at the last press on the spectrum plot; not limited to the bins.
extern std::int32_t DragStartBin;
// Set while the record handler runs, so that timer ticks do not nest recordings.
extern bool RecordingInProgress;
// Whether the record handler's last run ended without a recording ("Error Reading Data...").
extern bool RecordingFailed;

// The multifrequency sweep.
extern device::OutputChannel SweepChannel;
extern std::int16_t SweepIntensity;
extern analysis::SweepResultTable SweepResults;
// From the sweep's start until its handler returns, also after a stop request: a click on the
// button meanwhile was made while it read "Stop..." and starts nothing.
extern bool SweepInProgress;

// Every variable above back to zero, as when the program loads; for tests, which run many
// programs' lives in one process.
void ResetProgramState();
