#include "measure/StoreFiles.h"

#include <string_view>

#include "store/StoreLocation.h"

namespace {

struct Companion {
  std::string_view suffix;
  std::string_view role;
};

constexpr std::string_view DatabaseRole = "results store";
constexpr Companion Companions[] = {{"-wal", "results store's write-ahead log"},
                                    {"-shm", "results store's shared-memory index"},
                                    {"-journal", "results store's rollback journal"}};

}  // namespace

std::vector<NamedFile> StoreFiles(const std::string& location) {
  const store::StoreLocation parsed = store::ParseStoreLocation(location);
  if (parsed.engine != store::Engine::Sqlite) return {};
  std::vector<NamedFile> files = {{parsed.file, DatabaseRole}};
  for (const Companion& companion : Companions)
    files.push_back({parsed.file + std::string(companion.suffix), companion.role});
  return files;
}
