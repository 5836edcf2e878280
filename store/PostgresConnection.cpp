#include "store/PostgresConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "store/StoreFailure.h"

namespace store {
namespace {

// GENERATED ALWAYS makes the server refuse an ordinary INSERT that names an id, so a new row's id
// has to be read back with RETURNING.
constexpr SqlDialect PostgresDialect{"BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY",
                                     "DOUBLE PRECISION", "BYTEA"};

// The types of pg_type a result column can have here (their OIDs are fixed in every server).
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;

// Values travel as text, bytes as binary.
constexpr int TextFormat = 0;
constexpr int BinaryFormat = 1;

// Any constant number, the same in every process of every station: the advisory lock under which
// one process creates or migrates the schema.
constexpr long long SchemaLockKey = 0x51756f727661;  // "Quorva"
// The advisory locks of names: this plus the name's 32-bit hash, never the schema's.
constexpr long long NameLockBase = SchemaLockKey + (1LL << 33);

// The shortest text that reads back to the same double, whatever the locale. It takes at most 24
// characters, so the buffer cannot run out; to_chars writes no terminator, hence the end pointer.
std::string DoubleText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Expects a hex digit and does not check: anything outside 0-9 and a-f is treated as an upper-case
// digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// BYTEA in its text form: \x and two hex digits a byte.
Blob BlobFromHex(std::string_view text) {
  Blob blob;
  // Starts behind the \x prefix: \x0aff gives 0 * 16 + 10 = 10, then 15 * 16 + 15 = 255. The bound
  // i + 1 keeps the second digit of a pair inside the text.
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    blob.bytes.push_back(static_cast<std::uint8_t>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
  }
  return blob;
}

template <typename Number>
Number ParseNumber(std::string_view text) {
  Number value{};
  // from_chars ignores the locale and also accepts the server's spellings Infinity, -Infinity and
  // NaN for a double.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A statement's ? in the order they stand become $1, $2, ...: the store's statements are
// constant text without ? in their literals.
std::string NumberedParameters(const std::string& sql) {
  std::string numbered;
  int next = 1;
  for (const char c : sql) {
    if (c == '?') {
      // "a = ? AND b = ?" becomes "a = $1 AND b = $2", so the values must be given in the order of
      // the marks.
      numbered += '$' + std::to_string(next++);
    } else {
      numbered += c;
    }
  }
  return numbered;
}

void IgnoreNotice(void*, const char*) {}

using Clock = std::chrono::steady_clock;

// libpq waits at least so long for a connection, whatever connect_timeout says.
constexpr std::chrono::seconds ShortestConnectTimeout{2};
// How long an interrupted statement waits for the server to take its cancel request.
constexpr std::chrono::milliseconds CancelWait{500};
constexpr std::string_view StatementTimeoutSetting = "statement_timeout";
constexpr std::string_view JitSetting = "jit";
constexpr std::size_t CancelReasonSize = 256;

// A wait without a deadline.
constexpr Clock::time_point Never = Clock::time_point::max();

// The connection's deadline as libpq reads connect_timeout: whole seconds, none at 0 or less.
Clock::time_point ConnectDeadline(const std::string& seconds) {
  long long value = 0;
  std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
  if (value <= 0) return Never;
  return Clock::now() +
         std::max<std::chrono::seconds>(std::chrono::seconds(value), ShortestConnectTimeout);
}

// The location's parameters with the store's defaults for those it does not set.
std::vector<std::pair<std::string, std::string>> WithDefaults(const StoreLocation& location) {
  std::vector<std::pair<std::string, std::string>> parameters = location.parameters;
  if (!Parameter(location, "connect_timeout"))
    parameters.emplace_back("connect_timeout", std::to_string(DefaultConnectTimeout.count()));
  // The store's statements are short: the server's JIT compiler, which starts above a cost
  // estimate, would spend tens to hundreds of milliseconds compiling a statement that runs in a
  // few dozen, and a larger store's estimates would cross that line unseen.
  const std::vector<std::pair<std::string_view, std::string>> settings = {
      {StatementTimeoutSetting, std::to_string(DefaultStatementTimeout.count())},
      {JitSetting, "off"}};
  const std::optional<std::string> options = Parameter(location, "options");
  std::string ours;
  for (const auto& [setting, value] : settings) {
    if (!options || options->find(setting) == std::string::npos)
      ours += (ours.empty() ? "-c " : " -c ") + std::string(setting) + "=" + value;
  }
  if (!options) {
    parameters.emplace_back("options", ours);
  } else if (!ours.empty()) {
    for (auto& [keyword, value] : parameters)
      if (keyword == "options") value += " " + ours;
  }
  return parameters;
}

// Asks the server to end the statement the connection is running; waits for that no longer than
// CancelWait, since libpq's request blocks on a server that does not answer. The request owns
// what it uses, so that it may outlive the connection.
void RequestCancel(PGconn* connection) {
  PGcancel* cancel = PQgetCancel(connection);
  if (!cancel) return;
  auto sent = std::make_shared<std::promise<void>>();
  std::future<void> done = sent->get_future();
  std::thread([cancel, sent] {
    // libpq's reason, unused: the statement fails with the interruption's message.
    char reason[CancelReasonSize];
    PQcancel(cancel, reason, sizeof reason);
    PQfreeCancel(cancel);
    sent->set_value();
  }).detach();
  done.wait_for(CancelWait);
}

// The objects of the connection's schema (the first of its search path) but those the server
// makes for the tables themselves: the indexes of their keys, their identity sequences, the
// triggers of their foreign keys, the tables' TOAST.
constexpr const char* ObjectsQuery =
    "WITH s AS (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
    "SELECT CASE c.relkind WHEN 'r' THEN 'table' WHEN 'i' THEN 'index' WHEN 'S' THEN 'sequence' "
    "WHEN 'v' THEN 'view' WHEN 'm' THEN 'materialized view' WHEN 'f' THEN 'foreign table' "
    "WHEN 'p' THEN 'partitioned table' WHEN 'I' THEN 'partitioned index' WHEN 'c' THEN 'type' "
    "ELSE 'relation' END, c.relname::text, COALESCE(t.relname::text, '') "
    "FROM pg_class c LEFT JOIN pg_index x ON x.indexrelid = c.oid "
    "LEFT JOIN pg_class t ON t.oid = x.indrelid "
    "WHERE c.relnamespace IN (SELECT oid FROM s) AND c.relkind <> 't' "
    "AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = c.oid "
    "AND k.contype IN ('p', 'u')) "
    "AND NOT (c.relkind = 'S' AND EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid "
    "AND d.classid = 'pg_class'::regclass AND d.deptype = 'i')) "
    "UNION ALL SELECT 'trigger', g.tgname::text, t.relname::text FROM pg_trigger g "
    "JOIN pg_class t ON t.oid = g.tgrelid WHERE t.relnamespace IN (SELECT oid FROM s) "
    "AND NOT g.tgisinternal "
    "UNION ALL SELECT 'rule', r.rulename::text, t.relname::text FROM pg_rewrite r "
    "JOIN pg_class t ON t.oid = r.ev_class WHERE t.relnamespace IN (SELECT oid FROM s) "
    "AND r.rulename <> '_RETURN' "
    "UNION ALL SELECT 'policy', p.polname::text, t.relname::text FROM pg_policy p "
    "JOIN pg_class t ON t.oid = p.polrelid WHERE t.relnamespace IN (SELECT oid FROM s) "
    "UNION ALL SELECT 'function', p.proname::text, '' FROM pg_proc p "
    "WHERE p.pronamespace IN (SELECT oid FROM s)";

class PostgresConnection final : public SqlConnection {
 public:
  PostgresConnection(const StoreLocation& location, InterruptionCheck interrupted)
      : location_(location), interrupted_(std::move(interrupted)), connection_(nullptr, PQfinish) {
    const auto parameters = WithDefaults(location);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters) {
      keywords.push_back(keyword.c_str());
      values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    connection_.reset(PQconnectStartParams(keywords.data(), values.data(), 0));
    if (!connection_)
      throw StoreFailure("the results store " + location_.masked + ": out of memory");
    const std::string seconds = Parameter(location, "connect_timeout")
                                    .value_or(std::to_string(DefaultConnectTimeout.count()));
    const Clock::time_point deadline = ConnectDeadline(seconds);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
      if (state == PGRES_POLLING_FAILED || PQstatus(connection_.get()) == CONNECTION_BAD)
        Fail("cannot be opened: ");
      Await(state == PGRES_POLLING_WRITING ? POLLOUT : POLLIN, deadline,
            "no answer within connect_timeout=" + seconds + " s", false);
      state = PQconnectPoll(connection_.get());
    }
    // The server's notices would reach standard error, which a script reads for diagnostics.
    PQsetNoticeProcessor(connection_.get(), IgnoreNotice, nullptr);
    if (PQsetnonblocking(connection_.get(), 1) != 0) Fail("cannot be opened: ");
  }

  // Once the connection is owned: the bound of a statement's answer is the server's own.
  void Configure(ConnectionMode mode) {
    if (mode == ConnectionMode::Read)
      Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
    const std::vector<SqlRow> rows = Query("SELECT setting FROM pg_settings WHERE name = ?",
                                           {std::string(StatementTimeoutSetting)});
    std::int64_t ms = 0;
    if (!rows.empty()) {
      if (const auto* text = std::get_if<std::string>(&rows.front().front()))
        ms = ParseNumber<std::int64_t>(*text);
    }
    // 0 is the location's own choice: no bound but the interruption.
    answerLimit_ = ms > 0
                       ? std::optional<Clock::duration>(std::chrono::milliseconds(ms) + AnswerGrace)
                       : std::nullopt;
  }

  const SqlDialect& Dialect() const override { return PostgresDialect; }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& values) override {
    if (!connection_)
      throw StoreFailure("the results store " + location_.masked +
                         ": the connection was closed after a statement that did not end");
    std::vector<std::string> texts(values.size());
    std::vector<const char*> pointers(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0);
    std::vector<int> formats(values.size(), TextFormat);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const SqlValue& value = values[i];
      if (std::holds_alternative<std::monostate>(value)) continue;
      if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        texts[i] = std::to_string(*integer);
      } else if (const auto* real = std::get_if<double>(&value)) {
        texts[i] = DoubleText(*real);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        texts[i] = *text;
      } else {
        const Blob& blob = std::get<Blob>(value);
        texts[i].assign(blob.bytes.begin(), blob.bytes.end());
        formats[i] = BinaryFormat;
      }
      pointers[i] = texts[i].data();
      lengths[i] = static_cast<int>(texts[i].size());
    }
    if (!PQsendQueryParams(connection_.get(), NumberedParameters(sql).c_str(),
                           static_cast<int>(values.size()), nullptr, pointers.data(),
                           lengths.data(), formats.data(), TextFormat)) {
      Fail("");
    }
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(Answer(), PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("");
    std::vector<SqlRow> rows;
    const int rowCount = PQntuples(result.get());
    const int columnCount = PQnfields(result.get());
    for (int r = 0; r < rowCount; ++r) {
      SqlRow row;
      for (int c = 0; c < columnCount; ++c) row.push_back(Cell(result.get(), r, c));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void BeginWrite() override { Execute("BEGIN"); }
  // The default, READ COMMITTED, takes a new snapshot for each statement.
  void BeginRead() override { Execute("BEGIN ISOLATION LEVEL REPEATABLE READ"); }
  void Commit() override { Execute("COMMIT"); }
  void Rollback() noexcept override {
    if (!connection_ || PQtransactionStatus(connection_.get()) == PQTRANS_IDLE) return;
    try {
      Execute("ROLLBACK");
    } catch (const StoreFailure&) {
      // The server ends the transaction itself with the connection.
    }
  }
  void LockSchema() override {
    Execute("SELECT pg_advisory_xact_lock(?)", {static_cast<std::int64_t>(SchemaLockKey)});
  }
  void LockName(const std::string& name) override {
    Execute("SELECT pg_advisory_xact_lock(CAST(? AS BIGINT) + hashtext(?))",
            {static_cast<std::int64_t>(NameLockBase), name});
  }
  void GroupBySorting(bool allowed) override {
    Execute(allowed ? "SET LOCAL enable_sort = on" : "SET LOCAL enable_sort = off");
  }
  bool TableExists(const std::string& name) override {
    // In the schema the connection writes to: the first of its search path.
    return !Query(
                "SELECT 1 FROM information_schema.tables "
                "WHERE table_schema = current_schema() AND table_name = ?",
                {name})
                .empty();
  }

  std::vector<SchemaObject> Objects() override {
    std::vector<SchemaObject> objects;
    for (const SqlRow& row : Query(ObjectsQuery, {})) {
      objects.push_back({std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1)),
                         std::get<std::string>(row.at(2))});
    }
    return objects;
  }

 private:
  // The statement's first result, once the server has sent them all; the wait bounded by
  // answerLimit_ and the interruption.
  PGresult* Answer() {
    const Clock::time_point deadline = answerLimit_ ? Clock::now() + *answerLimit_ : Never;
    const std::string late = "no answer within the statement timeout";
    for (int unsent; (unsent = PQflush(connection_.get())) != 0;) {
      if (unsent < 0) Fail("");
      Await(POLLOUT, deadline, late, true);
    }
    PGresult* first = nullptr;
    for (;;) {
      while (PQisBusy(connection_.get())) {
        Await(POLLIN, deadline, late, true);
        if (!PQconsumeInput(connection_.get())) {
          PQclear(first);
          Fail("");
        }
      }
      PGresult* next = PQgetResult(connection_.get());
      if (!next) return first;
      if (first) {
        PQclear(next);
      } else {
        first = next;
      }
    }
  }

  // Until the socket is ready for `events`; past the deadline or on the interruption, a
  // statement is cancelled and the connection closed, and the wait fails with `late`.
  void Await(short events, Clock::time_point deadline, const std::string& late, bool statement) {
    for (;;) {
      const bool interrupted = IsInterrupted(interrupted_);
      if (interrupted || Clock::now() >= deadline) {
        if (statement) RequestCancel(connection_.get());
        connection_.reset();
        throw StoreFailure("the results store " + location_.masked + ": " +
                           (interrupted ? "the wait for it was interrupted" : late));
      }
      pollfd socket{PQsocket(connection_.get()), events, 0};
      const int ready = poll(&socket, 1, static_cast<int>(WaitStep.count()));
      if (ready > 0) return;
      if (ready < 0 && errno != EINTR) Fail("");
    }
  }

  [[noreturn]] void Fail(const std::string& what) const {
    std::string reason = PQerrorMessage(connection_.get());
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    if (PQstatus(connection_.get()) == CONNECTION_BAD && what.empty()) {
      reason = "the connection to the server is lost: " + reason;
    }
    throw StoreFailure("the results store " + location_.masked + " " +
                       (what.empty() ? "failed: " : what) + reason);
  }

  static SqlValue Cell(const PGresult* result, int row, int column) {
    // NULL has to be tested first: libpq returns an empty string for it, which would otherwise
    // pass for empty text.
    if (PQgetisnull(result, row, column)) return std::monostate{};
    const std::string_view text(PQgetvalue(result, row, column),
                                static_cast<std::size_t>(PQgetlength(result, row, column)));
    switch (PQftype(result, column)) {
      case Int2Oid:
      case Int4Oid:
      case Int8Oid:
        return ParseNumber<std::int64_t>(text);
      case Float4Oid:
      case Float8Oid:
        return ParseNumber<double>(text);
      case ByteaOid:
        return BlobFromHex(text);
      default:
        return std::string(text);
    }
  }

  StoreLocation location_;
  InterruptionCheck interrupted_;
  std::unique_ptr<PGconn, void (*)(PGconn*)> connection_;
  // Until the first statement has read the server's statement timeout.
  std::optional<Clock::duration> answerLimit_ = DefaultStatementTimeout + AnswerGrace;
};

}  // namespace

std::unique_ptr<SqlConnection> ConnectPostgres(const StoreLocation& location, ConnectionMode mode,
                                               InterruptionCheck interrupted) {
  auto connection = std::make_unique<PostgresConnection>(location, std::move(interrupted));
  connection->Configure(mode);
  return connection;
}

}  // namespace store
