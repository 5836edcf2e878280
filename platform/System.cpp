#include "platform/System.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
// The C++ library of MinGW defines it already.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The programs' own LoadLibrary, not the toolkit macro of that name.
#undef LoadLibrary
#else
#include <dlfcn.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#endif

namespace {

std::function<void(int)>& SleepHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// Lock-free, so that a signal handler may store into it.
std::atomic<bool> sleepsEnded{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// How often a real pause looks whether the program is ending.
constexpr std::chrono::milliseconds SleepSlice{10};

std::vector<std::string>& CommandLine() {
  static std::vector<std::string> arguments;
  return arguments;
}

// The folder of a path, without its last separator; empty when it has none.
std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of(PathDelimiter);
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

}  // namespace

void Sleep(int ms) {
  if (SleepHandler()) {
    SleepHandler()(ms);
    return;
  }
  // In slices rather than one wait: nothing that a signal handler may call can wake a waiting
  // thread, and the signal may come to any thread.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!sleepsEnded.load()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(SleepSlice, end - now));
  }
}

void platform::SetSleepHandler(std::function<void(int ms)> handler) {
  SleepHandler() = std::move(handler);
}

void platform::EndSleeps() { sleepsEnded.store(true); }

void platform::SetCommandLine(int argc, const char* const* argv) {
  CommandLine().assign(argv, argv + argc);
}

int ParamCount() { return static_cast<int>(CommandLine().size()) - 1; }

std::string ParamStr(int index) {
  if (index < 0 || index >= static_cast<int>(CommandLine().size())) return {};
  return CommandLine()[static_cast<std::size_t>(index)];
}

#if defined(_WIN32)

const char PathDelimiter = '\\';
std::string platform::LibraryFileName(const std::string& base) { return base + ".dll"; }

namespace {

std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message(text, length);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return platform::FromSystemCodePage(message);
}

std::wstring Widen(const std::string& bytes, UINT codePage) {
  const int count = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), count, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), count, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide, UINT codePage) {
  const int count = static_cast<int>(wide.size());
  // No "best fit" into the ANSI code page: a character it lacks becomes "?", not a look-alike
  // (A for U+0100) that would name another file. UTF-8 takes no such flag.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length =
      WideCharToMultiByte(codePage, flags, wide.data(), count, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), count, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

platform::CurrentDirectory platform::ReadCurrentDir() {
  const DWORD length = GetCurrentDirectoryA(0, nullptr);
  std::string path(length, '\0');
  const DWORD written = length == 0 ? 0 : GetCurrentDirectoryA(length, path.data());
  if (written == 0 || written >= length) return {{}, SystemErrorText(GetLastError())};
  path.resize(written);
  return {path, {}};
}

namespace {

// Device names (NUL, CON, COM1, also with a folder or an extension before or after them) and
// pipes lie in the device namespace \\.\ once the path is made full; their attributes can
// look like a file's, and opening them could act on the device.
bool NamesADevice(const std::string& path) {
  const DWORD length = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::string full(length, '\0');
  const DWORD written = GetFullPathNameA(path.c_str(), length, full.data(), nullptr);
  return written < length && std::string_view(full.data(), written).starts_with("\\\\.\\");
}

}  // namespace

bool FileExists(const std::string& path) {
  if (path.empty() || NamesADevice(path)) return false;
  // Opened for no access at all, which neither reads nor locks it: a link is followed to its
  // target, and only a file on a disk counts.
  const HANDLE file =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &information) != 0 &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return regular;
}

std::string platform::ProgramFolder() {
  std::string program(MAX_PATH, '\0');
  for (;;) {
    const DWORD written =
        GetModuleFileNameA(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (written == 0) return {};
    if (written < program.size()) {
      program.resize(written);
      return FolderOf(program);
    }
    program.resize(program.size() * 2);
  }
}

platform::ModuleHandle LoadLibrary(const std::string& fileName) {
  const std::string folder = platform::ProgramFolder();
  if (!folder.empty()) {
    const std::string beside = folder + PathDelimiter + fileName;
    if (HMODULE module = LoadLibraryExA(beside.c_str(), nullptr, 0)) return module;
  }
  return LoadLibraryA(fileName.c_str());
}

std::string platform::ToSystemCodePage(const std::string& utf8) {
  return Narrow(Widen(utf8, CP_UTF8), CP_ACP);
}
std::string platform::FromSystemCodePage(const std::string& bytes) {
  return Narrow(Widen(bytes, CP_ACP), CP_UTF8);
}

#else

const char PathDelimiter = '/';
std::string platform::LibraryFileName(const std::string& base) { return "lib" + base + ".so"; }

platform::CurrentDirectory platform::ReadCurrentDir() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {{}, std::strerror(errno)};
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return {path, {}};
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string platform::ProgramFolder() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t written = readlink("/proc/self/exe", path.data(), path.size());
    if (written < 0) return {};
    if (static_cast<std::size_t>(written) < path.size()) {
      path.resize(static_cast<std::size_t>(written));
      return FolderOf(path);
    }
    path.resize(path.size() * 2);
  }
}

namespace {

// The locale's character set, where a plain ASCII locale stands for UTF-8.
std::string LocaleCharacterSet() {
  const std::string_view name = nl_langinfo(CODESET);
  if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") return "UTF-8";
  return std::string(name);
}

// Converts between character sets, a character the target lacks becoming "?".
std::string Convert(const std::string& text, const std::string& from, const std::string& to) {
  if (from == to) return text;
  const iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return text;
  std::string result;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[256];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    if (converted == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // One unconvertible or incomplete byte sequence: skip a whole UTF-8 character, or a byte.
      std::size_t skip = 1;
      if (from == "UTF-8")
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
      in += skip;
      inLeft -= skip;
      result += '?';
    }
  }
  iconv_close(converter);
  return result;
}

}  // namespace

platform::ModuleHandle LoadLibrary(const std::string& fileName) {
  const std::string folder = platform::ProgramFolder();
  if (!folder.empty()) {
    const std::string beside = folder + PathDelimiter + fileName;
    if (void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string platform::ToSystemCodePage(const std::string& utf8) {
  return Convert(utf8, "UTF-8", LocaleCharacterSet());
}

std::string platform::FromSystemCodePage(const std::string& bytes) {
  return Convert(bytes, LocaleCharacterSet(), "UTF-8");
}

#endif
