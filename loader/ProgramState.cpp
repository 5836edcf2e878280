/*
 * Defines the loader's two globals, which the form's handlers set.
 */
#include "loader/ProgramState.h"

platform::ModuleHandle hdll;
ReceivedPath StartUpPath;
