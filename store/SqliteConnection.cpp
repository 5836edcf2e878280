#include "store/SqliteConnection.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "store/StoreFailure.h"

namespace store {
namespace {

// An extended result code's low byte is its primary code.
constexpr int PrimaryResultCode = 0xff;
// How many virtual machine steps a statement takes between two looks at the interruption.
constexpr int StepsBetweenLooks = 1000;

constexpr SqlDialect SqliteDialect{"INTEGER PRIMARY KEY", "REAL", "BLOB"};

// SQLite's own tables and indexes (its statistics, the indexes of keys) start so; no other
// object may.
constexpr std::string_view InternalPrefix = "sqlite_";

// Refuses a path that cannot be a store before SQLite meets it: a dangling link would be made the
// file it points at, a FIFO would block the open.
void CheckPath(const std::string& path, ConnectionMode mode) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status link = fs::symlink_status(path, error);
  if (error && error != std::errc::no_such_file_or_directory)
    throw StoreFailure("the results store " + path + " cannot be opened: " + error.message());
  if (link.type() == fs::file_type::not_found) {
    if (mode != ConnectionMode::Create)
      throw StoreFailure("the results store " + path + " does not exist");
    return;
  }
  const fs::file_status target = fs::status(path, error);
  if (error && error != std::errc::no_such_file_or_directory)
    throw StoreFailure("the results store " + path + " cannot be opened: " + error.message());
  if (target.type() == fs::file_type::not_found)
    throw StoreFailure("the results store " + path + " is a link to a file that does not exist");
  if (target.type() != fs::file_type::regular)
    throw StoreFailure("the results store " + path + " is not a file");
}

// A file name as an SQLite URI's path.
std::string UriPath(const std::string& path) {
  std::string uri;
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#' || static_cast<unsigned char>(c) < ' ') {
      constexpr std::string_view hex = "0123456789abcdef";
      constexpr unsigned base = 16;
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += hex[byte / base];
      uri += hex[byte % base];
    } else {
      uri += c;
    }
  }
  return uri;
}

bool FolderWritable(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

class SqliteConnection final : public SqlConnection {
 public:
  SqliteConnection(const std::string& path, ConnectionMode mode, InterruptionCheck interrupted)
      : path_(path), interrupted_(std::move(interrupted)) {
    switch (mode) {
      case ConnectionMode::Create:
        Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        break;
      case ConnectionMode::Write:
        Open(path, SQLITE_OPEN_READWRITE);
        break;
      case ConnectionMode::Read:
        Open(path, SQLITE_OPEN_READONLY);
        break;
    }
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection() override { sqlite3_close(db_); }

  // Once the connection is owned, so that a failure here closes it.
  void Configure(ConnectionMode mode) {
    if (mode == ConnectionMode::Read) {
      // A WAL store needs its index file beside it even to be read: in a folder the user may not
      // write, with no writer about (there is no index file), it is read as it lies.
      if (!Readable() && !FolderWritable(path_)) {
        sqlite3_close(db_);
        db_ = nullptr;
        Open("file:" + UriPath(path_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      }
      Execute("SELECT COUNT(*) FROM sqlite_master");
      return;
    }
    // WAL needs the folder to be writable (its -wal and -shm files): a read-only folder fails
    // here, before a unit is measured.
    const std::vector<SqlRow> modeRows = SwitchToWal();
    if (modeRows.empty() || modeRows.front().empty() ||
        !std::holds_alternative<std::string>(modeRows.front().front()) ||
        std::get<std::string>(modeRows.front().front()) != "wal") {
      throw StoreFailure("the results store " + path_ + " cannot use write-ahead logging");
    }
    // Each commit reaches the disk: a step committed survives a loss of power.
    Execute("PRAGMA synchronous=FULL");
    Execute("PRAGMA foreign_keys=ON");
    BeginWrite();
    Rollback();
  }

  const SqlDialect& Dialect() const override { return SqliteDialect; }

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
  // Deferred: the first read takes the snapshot of the write-ahead log, kept to the end.
  void BeginRead() override { Execute("BEGIN"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() noexcept override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // BEGIN IMMEDIATE already admits one writer at a time.
  void LockSchema() override {}
  void LockName(const std::string&) override {}
  // SQLite's planner sorts to group only what no index orders.
  void GroupBySorting(bool) override {}

  bool TableExists(const std::string& name) override {
    return !Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).empty();
  }

  std::vector<SchemaObject> Objects() override {
    std::vector<SchemaObject> objects;
    for (const SqlRow& row : Query("SELECT type, name, tbl_name FROM sqlite_master", {})) {
      SchemaObject object{std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1)),
                          std::get<std::string>(row.at(2))};
      if (object.name.starts_with(InternalPrefix)) continue;
      // sqlite_master names a table and a view as their own table.
      if (object.kind == "table" || object.kind == "view") object.table.clear();
      objects.push_back(std::move(object));
    }
    return objects;
  }

 private:
  void Open(const std::string& name, int flags) {
    const int result = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK) {
      const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreFailure("the results store " + path_ + " cannot be opened: " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, WaitWhileBusy, this);
    sqlite3_progress_handler(db_, StepsBetweenLooks, StopWhenInterrupted, this);
  }

  // Whether the file reads as it was opened; false where its WAL index cannot be made.
  bool Readable() {
    const int result =
        sqlite3_exec(db_, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const int primary = result & PrimaryResultCode;
    if (result == SQLITE_OK) return true;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) return false;
    Fail();
  }

  // The switch to WAL takes the file's exclusive lock and, while another process creates the
  // same new file, fails at once instead of waiting: it is tried again until the busy timeout.
  std::vector<SqlRow> SwitchToWal() {
    const auto deadline = std::chrono::steady_clock::now() + BusyTimeout;
    for (;;) {
      try {
        return Query("PRAGMA journal_mode=WAL", {});
      } catch (const StoreFailure&) {
        if ((sqlite3_extended_errcode(db_) & PrimaryResultCode) != SQLITE_BUSY ||
            std::chrono::steady_clock::now() >= deadline || IsInterrupted(interrupted_)) {
          throw;
        }
      }
      std::this_thread::sleep_for(WaitStep);
    }
  }

  // SQLite's busy handler: waits in steps while another process holds the lock, until the busy
  // timeout or the interruption; 0 gives up.
  static int WaitWhileBusy(void* context, int count) {
    auto* self = static_cast<SqliteConnection*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (count == 0) self->busySince_ = now;
    if (now - self->busySince_ >= BusyTimeout || IsInterrupted(self->interrupted_)) return 0;
    std::this_thread::sleep_for(WaitStep);
    return 1;
  }

  // SQLite's progress handler: not 0 ends the statement.
  static int StopWhenInterrupted(void* context) {
    return IsInterrupted(static_cast<SqliteConnection*>(context)->interrupted_) ? 1 : 0;
  }

  [[noreturn]] void Fail() const {
    const int primary = sqlite3_extended_errcode(db_) & PrimaryResultCode;
    if ((primary == SQLITE_BUSY || primary == SQLITE_INTERRUPT) && IsInterrupted(interrupted_))
      throw StoreFailure("the results store " + path_ + ": the wait for it was interrupted");
    if (primary == SQLITE_BUSY)
      throw StoreFailure("the results store " + path_ + " is held locked by another process for " +
                         std::to_string(BusyTimeout.count()) + " s: " + sqlite3_errmsg(db_));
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
  InterruptionCheck interrupted_;
  sqlite3* db_ = nullptr;
  std::chrono::steady_clock::time_point busySince_;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path, ConnectionMode mode,
                                          InterruptionCheck interrupted) {
  CheckPath(path, mode);
  auto connection = std::make_unique<SqliteConnection>(path, mode, std::move(interrupted));
  connection->Configure(mode);
  return connection;
}

}  // namespace store
