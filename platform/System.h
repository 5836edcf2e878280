// The operating system's services the programs use, portable.
#pragma once

#include <functional>
#include <string>

// Blocks the window thread for ms milliseconds, or hands the pause to the handler put in place.
void Sleep(int ms);
// Tests put a virtual clock here; an empty handler restores the real pause.
void SetSleepHandler(std::function<void(int ms)> handler);

// The process's current working directory, without a trailing separator except at a root.
std::string GetCurrentDir();

// A regular file, links followed; a directory does not count.
bool FileExists(const std::string& path);

// The command line: ParamStr(0) is the program, 1 to ParamCount() the arguments, split by the
// platform's rules.
int ParamCount();
std::string ParamStr(int index);

// The directory separator: a backslash on Windows, a slash elsewhere.
extern const char PathDelimiter;

// An opaque handle of a loaded library; null when loading failed. Never released.
using ModuleHandle = const void*;
// The platform's file name of library `base`: base.dll on Windows, libbase.so elsewhere.
std::string LibraryFileName(const std::string& base);
// Loads by file name, searching the program's folder first, then the system's search path.
ModuleHandle LoadLibrary(const std::string& fileName);

// Texts in the programs are UTF-8; the device library speaks the system's 8-bit code page.
std::string ToSystemCodePage(const std::string& utf8);
std::string FromSystemCodePage(const std::string& bytes);
