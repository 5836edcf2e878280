/*
 * Defines the state shared by the form's start-up and button loads.
 */
#include "loader/ProgramState.h"

ModuleHandle hdll;
ReceivedPath StartUpPath;
