/*
 * Holds the single definitions of the globals the header declares extern.
 */
#include "bandpasses/ProgramState.h"

ModuleHandle hdll;
ArrayType TxArray;
