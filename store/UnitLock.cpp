/*
 * Reads the run's plan and serial, then locks the name built from both; a run without a row makes
 * rows.at(0) throw before locking.
 */
#include "store/UnitLock.h"

#include "store/RowReader.h"

namespace store {

RunUnit LockUnitOfRun(SqlConnection& connection, const std::string& name, RunId run) {
  const std::vector<SqlRow> rows =
      connection.Query("SELECT plan_name, serial FROM run WHERE id = ?", {run});
  const RowReader reader(rows.at(0), name);
  RunUnit unit{reader.Text(0), reader.Text(1)};
  connection.LockName("the attempts of unit " + unit.serial + " of plan " + unit.plan);
  return unit;
}

}  // namespace store
