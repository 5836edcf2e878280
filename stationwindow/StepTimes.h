// How long a plan's step takes on the device, from its settle times, its repeats and the
// recording's pause, so that the window can show the time left of the running step.
#pragma once

#include <chrono>

#include "station/Plan.h"

namespace stationwindow {

using Milliseconds = std::chrono::milliseconds;

// The waits the step's measurement makes: per repeat a tone settles once and records once, a
// sweep settles twice and records once at each of its frequencies; a balance measures nothing.
Milliseconds ExpectedDuration(const station::PlanStep& step);

// What is left of `expected` after `elapsed`, never below zero.
Milliseconds TimeLeft(Milliseconds expected, Milliseconds elapsed);

// The part of `expected` done after `elapsed`, 0 to 1; a step that takes no time is done.
double DoneFraction(Milliseconds expected, Milliseconds elapsed);

}  // namespace stationwindow
