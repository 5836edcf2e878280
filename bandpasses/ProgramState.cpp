/*
 * Defines the storage behind the window's library handle and the packet buffer.
 */
#include "bandpasses/ProgramState.h"

platform::ModuleHandle hdll;
ArrayType TxArray;
