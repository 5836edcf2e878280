// The frame of the test module: its start values, the captions that mirror the settings, the
// Display menu's choices and the device's version text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/DeviceLibrary.h"  // CalibrationProgramName, the DSP program it runs

// The pause before the start-up's last tone command.
inline constexpr int StartUpPauseMs = 100;
// How often "Record Continuously" records.
inline constexpr int RecordTimerIntervalMs = 1000;

// The choices of TimePlotMode and DistortionMode.
inline constexpr std::int16_t StandardTimePlot = 0;
inline constexpr std::int16_t CompressedTimePlot = 1;
inline constexpr std::int16_t HarmonicDistortion = 0;
inline constexpr std::int16_t TotalDistortion = 1;

// ResultPlotScale of the two result plot scales.
inline constexpr double NormalizedResultScale = -1.0;
inline constexpr double AbsoluteResultScale = 100.0;
inline constexpr const char* NormalizedScaleCaption = "&Result Plot Scale: Normalized";
inline constexpr const char* AbsoluteScaleCaption = "&Result Plot Scale: Absolute";

// The left edge of the results panel while it shows a table.
inline constexpr int ResultsPanelLeft = 20;

// The most of the library's version text that is shown, in bytes.
inline constexpr std::size_t MaxVersionTextBytes = 255;

// Rewrites the captions of the Settings and Display menus and of the "Multifrequency" button
// from the current settings.
void UpdateCaptions();

// The library's version text up to its end but at most MaxVersionTextBytes bytes, from the
// system's code page; empty when the library gives none.
std::string DeviceVersionText();
