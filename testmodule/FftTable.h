// The last spectrum as a table, one line per bin.
#pragma once

#include <string>
#include <vector>

// The left edge of the results panel while it shows a table.
inline constexpr int ResultsPanelLeft = 20;

// Bins 0 to HighestBin - 1: the frequency and the level, each in RealToText's format.
std::vector<std::string> FftTableLines();
