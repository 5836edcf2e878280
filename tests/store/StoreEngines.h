// A fresh, empty results store for one test on each engine: an SQLite file in a folder of the
// test's own, or a schema of its own on the test command's PostgreSQL server (scripts/
// with-postgres.sh), created by the owner role and written by the station role, which may only
// insert and read. Without the server's variables the PostgreSQL cases are skipped.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "store/ResultsStore.h"
#include "store/SqlConnection.h"
#include "tests/support/TempFolder.h"

enum class TestEngine { Sqlite, Postgres };

std::string EngineName(const testing::TestParamInfo<TestEngine>& info);

// The connection URIs the test command exports; empty when it did not.
std::optional<std::string> PostgresStationUri();
std::optional<std::string> PostgresOwnerUri();

// A URI with one more libpq parameter.
std::string WithParameter(const std::string& uri, const std::string& parameter);

class FreshStore {
 public:
  // The store as its owner left it: the current schema, or none (an SQLite file that does not
  // exist, an empty PostgreSQL schema).
  enum class Schema { Current, None };
  // For PostgreSQL the server must be there (PostgresStationUri()).
  explicit FreshStore(TestEngine engine, Schema schema = Schema::Current);
  ~FreshStore();
  FreshStore(const FreshStore&) = delete;
  FreshStore& operator=(const FreshStore&) = delete;

  // Where a station writes.
  const std::string& Location() const { return location_; }
  // Where the store's owner, who creates and migrates its schema, connects.
  const std::string& OwnerLocation() const { return ownerLocation_; }
  // The database itself, as the owner of the store sees it: what an older program left, what
  // the tables hold.
  std::unique_ptr<store::SqlConnection> OwnerConnection() const;
  std::unique_ptr<store::ResultsStore> Open() const;

 private:
  TestEngine engine_;
  TempFolder folder_;
  std::string schema_;
  std::string location_;
  std::string ownerLocation_;
};

// A test of the store run on both engines.
class StoreEngineTest : public testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override;
  FreshStore& Fresh() { return *fresh_; }

 private:
  std::unique_ptr<FreshStore> fresh_;
};
