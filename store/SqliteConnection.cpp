#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

#include "store/StoreFailure.h"

namespace store {
namespace {

// How long a writer waits for another process's transaction on the same file before it fails: a
// step's transaction takes milliseconds, so this is only ever reached by a stuck writer.
constexpr int BusyTimeoutMs = 30000;

constexpr std::chrono::milliseconds WalRetryPause(5);
// An extended result code's low byte is its primary code.
constexpr int PrimaryResultCode = 0xff;

constexpr SqlDialect SqliteDialect{"INTEGER PRIMARY KEY", "REAL", "BLOB"};

class SqliteConnection final : public SqlConnection {
 public:
  SqliteConnection(const std::string& path, bool create) : path_(path) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int result = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK) {
      const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreFailure("the results store " + path_ + " cannot be opened: " + reason);
    }
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection() override { sqlite3_close(db_); }

  // Once the connection is owned, so that a failure here closes it.
  void Configure() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    // WAL needs the folder to be writable (its -wal and -shm files): a read-only folder fails
    // here, before a unit is measured.
    const std::vector<SqlRow> mode = SwitchToWal();
    if (mode.empty() || mode.front().empty() ||
        !std::holds_alternative<std::string>(mode.front().front()) ||
        std::get<std::string>(mode.front().front()) != "wal") {
      throw StoreFailure("the results store " + path_ + " cannot use write-ahead logging");
    }
    // Each commit reaches the disk: a step committed survives a loss of power.
    Execute("PRAGMA synchronous=FULL");
    Execute("PRAGMA foreign_keys=ON");
  }

  const SqlDialect& Dialect() const override { return SqliteDialect; }

  // The switch to WAL takes the file's exclusive lock and, while another process creates the
  // same new file, fails at once instead of waiting: it is tried again until the busy timeout.
  std::vector<SqlRow> SwitchToWal() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
      try {
        return Query("PRAGMA journal_mode=WAL", {});
      } catch (const StoreFailure&) {
        if ((sqlite3_extended_errcode(db_) & PrimaryResultCode) != SQLITE_BUSY ||
            std::chrono::steady_clock::now() >= deadline) {
          throw;
        }
      }
      std::this_thread::sleep_for(WalRetryPause);
    }
  }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& values) override {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
      Fail();
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(statement, sqlite3_finalize);
    for (std::size_t i = 0; i < values.size(); ++i)
      Bind(statement, static_cast<int>(i) + 1, values[i]);
    std::vector<SqlRow> rows;
    for (;;) {
      const int result = sqlite3_step(statement);
      if (result == SQLITE_DONE) break;
      if (result != SQLITE_ROW) Fail();
      SqlRow row;
      const int columns = sqlite3_column_count(statement);
      for (int c = 0; c < columns; ++c) row.push_back(Column(statement, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // IMMEDIATE takes the write lock at once: a deferred transaction that reads first and then
  // writes can meet another writer in a way no busy timeout resolves.
  void BeginWrite() override { Execute("BEGIN IMMEDIATE"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() noexcept override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // BEGIN IMMEDIATE already admits one writer at a time.
  void LockSchema() override {}

  bool TableExists(const std::string& name) override {
    return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).empty();
  }

 private:
  [[noreturn]] void Fail() const {
    throw StoreFailure("the results store " + path_ + ": " + sqlite3_errmsg(db_));
  }

  void Bind(sqlite3_stmt* statement, int index, const SqlValue& value) const {
    int result = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
      result = sqlite3_bind_null(statement, index);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      result = sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      result = sqlite3_bind_double(statement, index, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      result = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                 SQLITE_TRANSIENT);
    } else {
      const Blob& blob = std::get<Blob>(value);
      // No bytes bind as an empty blob, not as NULL.
      result = blob.bytes.empty()
                   ? sqlite3_bind_zeroblob(statement, index, 0)
                   : sqlite3_bind_blob(statement, index, blob.bytes.data(),
                                       static_cast<int>(blob.bytes.size()), SQLITE_TRANSIENT);
    }
    if (result != SQLITE_OK) Fail();
  }

  static SqlValue Column(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
      case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
      case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      }
      case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        return Blob{std::vector<std::uint8_t>(data, data + size)};
      }
      default:
        return std::monostate{};
    }
  }

  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, bool create) {
  auto connection = std::make_unique<SqliteConnection>(path, create);
  connection->Configure();
  return connection;
}

}  // namespace store
