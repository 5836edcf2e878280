// QuorvaLoader's program-wide state; it starts zero when the program loads. The path to load
// is held by the form's Edit1 alone.
#pragma once

#include "platform/System.h"

// The explicit load of the device library; kept, never used.
extern ModuleHandle hdll;
