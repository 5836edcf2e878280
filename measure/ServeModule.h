// `serve` as the program gives it to its module. The server stands on cpp-httplib, whose library
// brings libssl, libcrypto, zlib and brotli: linked into quorva-measure they would be mapped at
// every start, though only `serve` uses them. libcrypto and the store's engines are opened at
// their first call through stand-ins of their C functions (platform/OnDemandLibrary.h), but
// httplib's interface is C++ classes, which no stand-in can forward; so the server, its pages and
// the command are built as a shared module of the program's own (ServeCommand.h), installed
// beside it and opened by that path when `serve` is asked, with one C entry.
#pragma once

#include <string>
#include <vector>

namespace measure {

// The arguments after the program's name, the first `serve`; returns the exit code: the
// module's, or 5 (ExitStoreFailure) when the module cannot be opened.
int RunServeModule(const std::vector<std::string>& arguments);

}  // namespace measure
