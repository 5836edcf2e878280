#include "bandpasses/ProgramState.h"

std::string ExecDir;
ModuleHandle hdll;
ArrayType TxArray;
