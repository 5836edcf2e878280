// The multifrequency sweep: a tone on one channel at each of the eleven sweep frequencies in
// turn, one recording at each, and the level read at the tone's bin stored in SweepResults.
#pragma once

#include "analysis/Sweep.h"

using analysis::SweepPauseMs;
inline constexpr const char* NoSweepChannelMessage = "Check box of channel to use for output...";
// The level a channel set to 0 dB is swept at.
inline constexpr const char* DefaultSweepLevelText = "80";

// Runs the whole sweep on the channel whose output is checked (channel 1 when both are) and
// returns when it has ended: after its last step, after the step that saw a stop request, or
// at once when the window has closed.
void RunSweep();

// Fills the whole client area with the form's colour; nothing is displayed afterwards.
void ClearClientArea();
