#include "loader/ProgramState.h"

ModuleHandle hdll;
