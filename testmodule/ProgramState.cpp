#include "testmodule/ProgramState.h"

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
std::int16_t DisplayMode;
std::int16_t TimePlotMode;
std::int16_t DistortionMode;
std::string ExecDir;
ModuleHandle hdll;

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
SignalArray SortedSpectrum;
double TimeAmp;
bool RecordingInProgress;
