// A system library that the loader does not map at the program's start: it is opened at the
// first call of one of its functions, so that a command that does not use it maps neither it nor
// what it brings (libpq alone brings Kerberos, LDAP and GnuTLS, some twenty libraries; libcrypto's
// relocations are most of the loader's work). The library's functions are stand-ins of the same
// names and signatures, checked by the compiler against the library's own header; the code calls
// them as if it were linked with the library. The stand-ins are written by hand rather than
// generated (Implib.so does that, but is not packaged for Debian), and rather than each user being
// built as a module of its own: this way the code is built and linked as usual, nothing is
// installed beside the programs, and every program (quorva-measure, the tests, the benchmarks)
// behaves alike.
#pragma once

#include <mutex>
#include <stdexcept>

namespace platform {

// The library or one of its functions cannot be found; what() says which, and why.
class LibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OnDemandLibrary {
 public:
  // `user`: what needs the library, for the message ("the results store"); `soname`: the
  // library's file name with the version of its interface, as the loader finds it; `package`:
  // the Debian package that holds it.
  constexpr OnDemandLibrary(const char* user, const char* soname, const char* package)
      : user_(user), soname_(soname), package_(package) {}
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The library's function `name`, the library opened at the first call. Throws LibraryMissing.
  void* Function(const char* name);

 private:
  const char* user_;
  const char* soname_;
  const char* package_;
  std::mutex opening_;
  void* handle_ = nullptr;  // never closed: the functions are kept for the process's life
};

// The function of `library` that the stand-in `Standin` stands for, looked up once; a library or
// function that cannot be found throws Failure with LibraryMissing's text.
template <auto Standin, typename Failure>
auto Resolved(OnDemandLibrary& library, const char* name) {
  static const auto function = [&] {
    try {
      return reinterpret_cast<decltype(Standin)>(library.Function(name));
    } catch (const LibraryMissing& missing) {
      throw Failure(missing.what());
    }
  }();
  return function;
}

}  // namespace platform
