#include "tests/store/StoreEngines.h"

#include <unistd.h>

#include <cstdlib>

#include "store/PostgresConnection.h"
#include "store/SqliteConnection.h"
#include "store/StoreLocation.h"

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A schema name of digits and letters only: one per store, unique across the test processes
// that share the server.
std::string NewSchemaName() {
  static int next = 0;
  return "test_" + std::to_string(getpid()) + "_" + std::to_string(++next);
}

}  // namespace

std::string EngineName(const testing::TestParamInfo<TestEngine>& info) {
  return info.param == TestEngine::Sqlite ? "Sqlite" : "Postgres";
}

std::optional<std::string> PostgresStationUri() { return Environment("QUORVA_TEST_POSTGRES"); }
std::optional<std::string> PostgresOwnerUri() { return Environment("QUORVA_TEST_POSTGRES_OWNER"); }

std::string WithParameter(const std::string& uri, const std::string& parameter) {
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") + parameter;
}

FreshStore::FreshStore(TestEngine engine, Schema schema) : engine_(engine), folder_("store") {
  if (engine_ == TestEngine::Sqlite) {
    location_ = (folder_.Root() / "results.sqlite").string();
    ownerLocation_ = location_;
    return;
  }
  schema_ = NewSchemaName();
  // The store's tables go to the first schema of the search path.
  const std::string searchPath = "options=-csearch_path%3D" + schema_;
  ownerLocation_ = WithParameter(PostgresOwnerUri().value(), searchPath);
  location_ = WithParameter(PostgresStationUri().value(), searchPath);
  store::ConnectPostgres(store::ParseStoreLocation(PostgresOwnerUri().value()))
      ->Execute("CREATE SCHEMA " + schema_);
  // The owner creates the schema once (store init); the station then finds it.
  if (schema == Schema::Current)
    store::ResultsStore::Open(ownerLocation_, store::StoreAccess::Init);
}

FreshStore::~FreshStore() {
  if (engine_ != TestEngine::Postgres) return;
  try {
    store::ConnectPostgres(store::ParseStoreLocation(PostgresOwnerUri().value()))
        ->Execute("DROP SCHEMA " + schema_ + " CASCADE");
  } catch (const std::exception&) {
    // The server's folder goes at the end of the test command anyway.
  }
}

std::unique_ptr<store::SqlConnection> FreshStore::OwnerConnection() const {
  if (engine_ == TestEngine::Sqlite) return store::OpenSqlite(location_, store::ConnectionMode::Write);
  return store::ConnectPostgres(store::ParseStoreLocation(ownerLocation_));
}

std::unique_ptr<store::ResultsStore> FreshStore::Open() const {
  return store::ResultsStore::Open(location_, store::StoreAccess::Write);
}

void StoreEngineTest::SetUp() {
  if (GetParam() == TestEngine::Postgres && !PostgresStationUri()) {
    GTEST_SKIP() << "no PostgreSQL server: run the tests through scripts/with-postgres.sh";
  }
  fresh_ = std::make_unique<FreshStore>(GetParam());
}
