// QuorvaLoader's program-wide state; it starts zero when the program loads. The path to load
// is held by the form's Edit1.
#pragma once

#include <string>

#include "platform/System.h"

// The explicit load of the device library; kept, never used.
extern platform::ModuleHandle hdll;

// The start-up load's path as the program received it, and the text Edit1 shows for it. While
// the field still shows that text, a load from the button sends those bytes: a path that is not
// valid in the system's code page survives only as it was received.
struct ReceivedPath {
  std::string bytes;
  std::string shown;
};
extern ReceivedPath StartUpPath;
