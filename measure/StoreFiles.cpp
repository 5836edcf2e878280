#include "measure/StoreFiles.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/StoreLocation.h"

namespace measure {

namespace {

struct Companion {
  std::string_view suffix;
  std::string_view role;
};

constexpr std::string_view DatabaseRole = "results store";
constexpr Companion Companions[] = {{"-wal", "results store's write-ahead log"},
                                    {"-shm", "results store's shared-memory index"},
                                    {"-journal", "results store's rollback journal"}};

// SQLite names its journals after the database file as it resolves it, links followed, so that a
// store named by a link keeps them beside the file the link names. A journal is named as the
// store was given where that name comes to the same file, in messages as a person typed it.
std::string JournalPath(const std::string& database, std::string_view suffix) {
  std::string given = database + std::string(suffix);
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(database, error), error);
  if (error) return given;
  std::string actual = resolved.string() + std::string(suffix);
  const std::filesystem::path givenResolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(given, error), error);
  return !error && givenResolved == actual ? given : actual;
}

}  // namespace

std::vector<NamedFile> StoreFiles(const std::string& location) {
  const store::StoreLocation parsed = store::ParseStoreLocation(location);
  if (parsed.engine != store::Engine::Sqlite) return {};
  std::vector<NamedFile> files = {{parsed.file, DatabaseRole}};
  for (const Companion& companion : Companions)
    files.push_back({JournalPath(parsed.file, companion.suffix), companion.role});
  return files;
}

}  // namespace measure
