// One connection to the database that holds a results store, as the store's SQL needs it: every
// statement is constant text with ? for each value, and the values travel apart from it, so that
// no outside text ever becomes SQL. Each engine maps the values and ? to its own form.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace store {

// Bytes kept as they are (BLOB, BYTEA).
struct Blob {
  std::vector<std::uint8_t> bytes;
  bool operator==(const Blob&) const = default;
};

// A statement's value or a result's cell: NULL, an integer, a double, a text or bytes.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;
using SqlRow = std::vector<SqlValue>;

// The type names of the schema's columns, which differ between the engines.
struct SqlDialect {
  const char* identity;  // a primary key the engine numbers itself
  const char* real;      // an IEEE 754 double
  const char* bytes;
};

// What a connection may do. Read: the store must exist, and nothing is written, so that read
// rights alone are enough (SQLite opens the file read-only, PostgreSQL reads in read-only
// transactions).
enum class ConnectionMode { Create, Write, Read };

// An object the database holds in the store's schema, as its catalogue names it.
struct SchemaObject {
  std::string kind;  // "table", "index", "trigger", "view", ...
  std::string name;
  std::string table;  // the table an index, trigger, rule or policy belongs to; else empty
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual const SqlDialect& Dialect() const = 0;
  // Runs one statement with its values; a statement that selects or returns gives its rows.
  // Throws StoreFailure.
  virtual std::vector<SqlRow> Query(const std::string& sql,
                                    const std::vector<SqlValue>& values = {}) = 0;
  void Execute(const std::string& sql, const std::vector<SqlValue>& values = {}) {
    Query(sql, values);
  }
  // A transaction that writes: it holds the engine's write lock from its start where the engine
  // has one, so that two writers wait for each other rather than fail.
  virtual void BeginWrite() = 0;
  // A transaction that only reads, all its statements of one moment of the store (the writers'
  // commits after its first statement unseen). Ended by Rollback: it has nothing to keep.
  virtual void BeginRead() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  // Inside a write transaction: one process at a time creates or migrates the schema.
  virtual void LockSchema() = 0;
  // Inside a write transaction: waits until no other transaction holds `name`, and holds it to
  // this one's end.
  virtual void LockName(const std::string& name) = 0;
  // Inside a transaction, to its end or the next call: whether the planner may group rows by
  // sorting them, or should hash them wherever it can.
  virtual void GroupBySorting(bool allowed) = 0;
  virtual bool TableExists(const std::string& name) = 0;
  // Every object of the store's schema but those the engine makes itself for the tables (the
  // indexes of their keys, their identity sequences, their foreign keys' triggers).
  virtual std::vector<SchemaObject> Objects() = 0;
};

// Commits when told, rolls back when left otherwise (an exception).
class WriteTransaction {
 public:
  explicit WriteTransaction(SqlConnection& connection) : connection_(connection) {
    connection_.BeginWrite();
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction() {
    if (!committed_) connection_.Rollback();
  }
  void Commit() {
    connection_.Commit();
    committed_ = true;
  }

 private:
  SqlConnection& connection_;
  bool committed_ = false;
};

// Reads of one moment, ended when left.
class ReadTransaction {
 public:
  explicit ReadTransaction(SqlConnection& connection) : connection_(connection) {
    connection_.BeginRead();
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  ~ReadTransaction() { connection_.Rollback(); }

 private:
  SqlConnection& connection_;
};

}  // namespace store
