// A system library of a store's engine (libpq, SQLite) that the loader does not map at the
// program's start: it is opened at the first call of one of its functions, so that a command that
// opens no store maps neither engine nor what it brings (libpq alone brings Kerberos, LDAP and
// GnuTLS, some twenty libraries, and most of a short command's start-up time). Each engine's
// functions are stand-ins of the same names and signatures, checked by the compiler against the
// library's own header (PostgresLibrary.cpp, SqliteLibrary.cpp); the store's code calls them as
// if it were linked with the library. The stand-ins are written here rather than generated
// (Implib.so does that, but is not packaged for Debian), and rather than the engine being built
// as a module of our own: this way the engines' code is built and linked as usual, nothing is
// installed beside the programs, and every program of the store (quorva-measure, the tests, the
// benchmarks) gets the same behaviour.
#pragma once

#include <mutex>

namespace store {

class OnDemandLibrary {
 public:
  // `soname`: the library's file name with the version of its interface, as the loader finds it;
  // `package`: the Debian package that holds it, for the message when it is missing.
  constexpr OnDemandLibrary(const char* soname, const char* package)
      : soname_(soname), package_(package) {}
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The library's function `name`, the library opened at the first call. Throws StoreFailure
  // naming the library, its package and the loader's reason when either cannot be found.
  void* Function(const char* name);

 private:
  const char* soname_;
  const char* package_;
  std::mutex opening_;
  void* handle_ = nullptr;  // never closed: the functions are kept for the process's life
};

// The function of `library` that the stand-in `Standin` stands for, looked up once.
template <auto Standin>
auto Resolved(OnDemandLibrary& library, const char* name) {
  static const auto function = reinterpret_cast<decltype(Standin)>(library.Function(name));
  return function;
}

}  // namespace store
