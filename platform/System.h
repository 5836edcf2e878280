// The operating system's services the programs use, portable and free of the window toolkit.
// Paths travel as the operating system's own bytes: they are decoded only to be shown.
#pragma once

#include <functional>
#include <string>

// Blocks the calling thread for ms milliseconds, or less once EndSleeps has been called, or hands
// the pause to the handler put in place.
void Sleep(int ms);

namespace platform {

// Tests put a virtual clock here; an empty handler restores the real pause.
void SetSleepHandler(std::function<void(int ms)> handler);
// The program is ending: a real pause under way ends within a few milliseconds and every later
// one returns at once. Safe in a signal handler and from any thread.
void EndSleeps();

// The process's current working directory as the operating system gives it, without a trailing
// separator except at a root; `failure` names why it could not be read (for instance because
// the folder was deleted), and `path` is then empty.
struct CurrentDirectory {
  std::string path;
  std::string failure;
};
CurrentDirectory ReadCurrentDir();

}  // namespace platform

// A regular file, links followed; a directory or a special file does not count.
bool FileExists(const std::string& path);

// The command line as the program received it: ParamStr(0) is the program, 1 to ParamCount()
// the arguments, split by the platform's rules, each in the system's own bytes.
int ParamCount();
std::string ParamStr(int index);
namespace platform {
// The program's start hands the command line over once.
void SetCommandLine(int argc, const char* const* argv);
}  // namespace platform

// The directory separator: a backslash on Windows, a slash elsewhere.
extern const char PathDelimiter;

namespace platform {

// The folder the running program's file lies in; empty if the system does not say.
std::string ProgramFolder();

// An opaque handle of a loaded library; null when loading failed. Never released.
using ModuleHandle = const void*;
// The platform's file name of library `base`: base.dll on Windows, libbase.so elsewhere.
std::string LibraryFileName(const std::string& base);

}  // namespace platform

// Loads by file name, searching the program's folder first, then the system's search path.
platform::ModuleHandle LoadLibrary(const std::string& fileName);

namespace platform {

// Texts in the programs are UTF-8; the device library and the file system speak the system's
// 8-bit code page (the ANSI code page on Windows, the locale's character set elsewhere, where a
// plain ASCII locale counts as UTF-8). A character the other side cannot represent becomes "?".
std::string ToSystemCodePage(const std::string& utf8);
std::string FromSystemCodePage(const std::string& bytes);

}  // namespace platform
