/*
 * Holds the one definition of each program-wide variable. None has an initializer, because static
 * storage starts them at zero, and ResetProgramState returns to that state by passing them one by
 * one through Zero. A variable added here needs its line there too, or its value outlives the
 * reset.
 */
#include "testmodule/ProgramState.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

double SampleRate;
std::int32_t FFTSize;
double BinWidth;
double FullScaleCounts;
double FullScaleVolts;
double MicSensitivity;
bool SweepRunning;
std::int32_t SweepCount;
std::int32_t SpecZoom;
std::int32_t TimeZoom;
double ResultPlotScale;
DisplayedResult DisplayMode;
std::int16_t TimePlotMode;
std::int16_t DistortionMode;
platform::ModuleHandle hdll;

double Chn1Frequency;
double Chn2Frequency;
std::int16_t Chn1Intensity;
std::int16_t Chn2Intensity;
bool Chn1On;
bool Chn2On;
bool SettingScrollBar;
std::int16_t Chn1PresetIndex;
std::int16_t Chn2PresetIndex;

ArrayType TxArray;
ArrayIntType RxArray;

SignalArray Mic1Data;
SignalArray Mic2Data;
SignalArray AnalysisData;
SignalArray RecordedSamples;
SignalArray Spectrum;
// Total distortion copies Spectrum here and reorders the copy, so that Spectrum keeps its levels
// at their own bins.
SignalArray SortedSpectrum;
double TimeAmp;
std::int32_t DragStartBin;
bool RecordingInProgress;
bool RecordingFailed;

device::OutputChannel SweepChannel;
std::int16_t SweepIntensity;
analysis::SweepResultTable SweepResults;
bool SweepInProgress;

namespace {

template <typename T>
void Zero(T& variable) {
  // Built-in arrays cannot be assigned as a whole, so they are filled element by element, which
  // fits one dimension only; the other types take their value-initialized T{}.
  if constexpr (std::is_array_v<T>)
    std::fill(std::begin(variable), std::end(variable), std::remove_all_extents_t<T>{});
  else
    variable = T{};
}

}  // namespace

void ResetProgramState() {
  Zero(SampleRate);
  Zero(FFTSize);
  Zero(BinWidth);
  Zero(FullScaleCounts);
  Zero(FullScaleVolts);
  Zero(MicSensitivity);
  Zero(SweepRunning);
  Zero(SweepCount);
  // Zero lies below LowestZoom and doubling keeps it there (ZoomedIn(0) is 0), so both zooms need
  // start values before use.
  Zero(SpecZoom);
  Zero(TimeZoom);
  Zero(ResultPlotScale);
  // Zero is DisplayedResult::Nothing, for which FormPaint draws no plot.
  Zero(DisplayMode);
  Zero(TimePlotMode);
  Zero(DistortionMode);
  Zero(hdll);
  Zero(Chn1Frequency);
  Zero(Chn2Frequency);
  Zero(Chn1Intensity);
  Zero(Chn2Intensity);
  Zero(Chn1On);
  Zero(Chn2On);
  Zero(SettingScrollBar);
  Zero(Chn1PresetIndex);
  Zero(Chn2PresetIndex);
  Zero(TxArray);
  Zero(RxArray);
  Zero(Mic1Data);
  Zero(Mic2Data);
  Zero(AnalysisData);
  Zero(RecordedSamples);
  Zero(Spectrum);
  Zero(SortedSpectrum);
  Zero(TimeAmp);
  Zero(DragStartBin);
  Zero(RecordingInProgress);
  Zero(RecordingFailed);
  Zero(SweepChannel);
  Zero(SweepIntensity);
  Zero(SweepResults);
  Zero(SweepInProgress);
}
