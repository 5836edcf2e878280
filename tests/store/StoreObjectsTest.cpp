// A store that holds an object its schema does not make (a trigger that drops a verdict or raises
// an offset, a view in a table's place) is refused when it is opened, naming the object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ResultsStore.h"
#include "store/StoreFailure.h"
#include "tests/store/StoreEngines.h"

namespace {

// The statements are kept apart by engine because the same effect takes different SQL, and
// sometimes more than one statement: the PostgreSQL trigger needs its function created first.
struct ForeignObject {
  std::string name;
  std::vector<std::string> sqlite;
  std::vector<std::string> postgres;
  // For the trigger and the rule this is just the quoted name, since raise_offset is a trigger in
  // SQLite but a rule in PostgreSQL; the other entries pin the kind of object too.
  std::string named;  // how both engines' messages name it, where they name it alike
};

const std::vector<ForeignObject> ForeignObjects = {
    {"drop_fail",
     {"CREATE TRIGGER drop_fail AFTER INSERT ON run_end BEGIN "
      "UPDATE run_end SET verdict = NULL WHERE verdict = 'FAIL'; END"},
     {"CREATE FUNCTION drop_fail() RETURNS trigger LANGUAGE plpgsql AS "
      "$$BEGIN NEW.verdict := NULL; RETURN NEW; END$$",
      "CREATE TRIGGER drop_fail BEFORE INSERT ON run_end FOR EACH ROW EXECUTE FUNCTION "
      "drop_fail()"},
     "\"drop_fail\""},
    {"raise_offset",
     {"CREATE TRIGGER raise_offset AFTER INSERT ON calibration BEGIN "
      "UPDATE calibration SET offset_db = 50 WHERE id = NEW.id; END"},
     {"CREATE RULE raise_offset AS ON INSERT TO calibration DO ALSO "
      "UPDATE calibration SET offset_db = 50"},
     "\"raise_offset\""},
    {"passing_runs",
     {"CREATE VIEW passing_runs AS SELECT * FROM run"},
     {"CREATE VIEW passing_runs AS SELECT * FROM run"},
     "holds a view \"passing_runs\" that"},
    {"notes",
     {"CREATE TABLE notes (text TEXT)"},
     {"CREATE TABLE notes (text TEXT)"},
     "holds a table \"notes\" that"},
    {"run_by_operator",
     {"CREATE INDEX run_by_operator ON run (operator_name)"},
     {"CREATE INDEX run_by_operator ON run (operator_name)"},
     "holds an index \"run_by_operator\" on table \"run\" that"},
};

class StoreObjectsTest : public StoreEngineTest {};

TEST_P(StoreObjectsTest, StoreAsMadeOpensAndAForeignObjectIsRefused) {
  for (const ForeignObject& object : ForeignObjects) {
    SCOPED_TRACE(object.name);
    // A new store for each object, so that a refusal can't come from the object of an earlier
    // round.
    const FreshStore fresh(GetParam());
    // The store has to open before the object is added, or the refusal below would prove nothing
    // about the object.
    EXPECT_NO_THROW(fresh.Open());
    {
      // The block ends the owner's connection before the store is opened again.
      const auto owner = fresh.OwnerConnection();
      for (const std::string& statement :
           GetParam() == TestEngine::Sqlite ? object.sqlite : object.postgres)
        owner->Execute(statement);
    }
    // Reading is refused as well as writing, since a changed verdict or a view would mislead a
    // reader just as much.
    for (const store::StoreAccess access : {store::StoreAccess::Write, store::StoreAccess::Read}) {
      try {
        store::ResultsStore::Open(fresh.Location(), access);
        // Reached only when Open returns; it records the failure without stopping, so the
        // remaining accesses and objects are still tried.
        ADD_FAILURE() << "the store opened";
      } catch (const store::StoreFailure& failure) {
        const std::string message = failure.what();
        EXPECT_NE(message.find("\"" + object.name + "\""), std::string::npos) << message;
        EXPECT_NE(message.find("refused"), std::string::npos) << message;
        EXPECT_NE(message.find(object.named), std::string::npos) << message;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreObjectsTest,
                         testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName);

}  // namespace
