// Bandpasses' program-wide state. Everything starts zero when the program loads.
#pragma once

#include "device/QuorvaDll.h"
#include "platform/System.h"

// The explicit load of the device library; kept, never used.
extern platform::ModuleHandle hdll;
// The staging buffer of the band-gain packet; only bytes 0 to 79 are used.
extern ArrayType TxArray;
