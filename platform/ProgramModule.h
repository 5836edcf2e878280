// A shared module of the program's own, installed in the program's folder and opened by that path
// when a command needs it: what the module links (and what that brings) is mapped only then. The
// path is the folder of the running executable (/proc/self/exe), never the loader's search path,
// so that no other file of the same name stands in for it.
#pragma once

#include <string>

#include "platform/OnDemandLibrary.h"

namespace platform {

// The function `name` of the module `fileName` in the running program's folder, the module opened
// by its path and never closed. Throws LibraryMissing saying which file and why.
void* ProgramModuleFunction(const std::string& fileName, const char* name);

}  // namespace platform
