/*
 * Carries SQL statements to a PostgreSQL server through libpq and turns the replies into SqlValue
 * cells. Query rewrites the ? marks, sends the values as text or, for a blob, as raw bytes, and
 * lets Cell choose a cell's C++ type from its column's OID. A failed connection or statement ends
 * in Fail, which throws StoreFailure. LockSchema belongs between BeginWrite and the end of that
 * transaction, because its lock lasts no longer than the transaction.
 */
#include "store/PostgresConnection.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <string_view>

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

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(const StoreLocation& location)
      : location_(location), connection_(PQconnectdb(location.text.c_str()), PQfinish) {
    // PQconnectdb returns null only when it cannot allocate; a refused or failed connection still
    // gives an object, whose status is tested next and whose error text Fail reads.
    if (!connection_)
      throw StoreFailure("the results store " + location_.masked + ": out of memory");
    if (PQstatus(connection_.get()) != CONNECTION_OK) Fail("cannot be opened: ");
    // The server's notices would reach standard error, which a script reads for diagnostics.
    PQsetNoticeProcessor(connection_.get(), IgnoreNotice, nullptr);
  }

  const SqlDialect& Dialect() const override { return PostgresDialect; }

  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& values) override {
    std::vector<std::string> texts(values.size());
    // A pointer left null is how libpq is told of an SQL NULL, so a monostate value needs nothing
    // more than to be skipped below. An empty string still gets a pointer and stays distinct from
    // NULL.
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
      // The pointer stays valid until the call because texts got its full size up front and is not
      // resized. libpq uses the length for binary values and ignores it for text ones.
      pointers[i] = texts[i].data();
      lengths[i] = static_cast<int>(texts[i].size());
    }
    // No parameter types are passed, so the server infers them from the statement. Results are
    // asked for as text, which is why Cell parses digits and hex.
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(connection_.get(), NumberedParameters(sql).c_str(),
                     static_cast<int>(values.size()), nullptr, pointers.data(), lengths.data(),
                     formats.data(), TextFormat),
        PQclear);
    // A null result means libpq could not even build one, and counts as a fatal error. A statement
    // without rows ends as PGRES_COMMAND_OK and yields an empty vector.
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
  void Commit() override { Execute("COMMIT"); }
  void Rollback() noexcept override {
    // Nothing is sent when no transaction is open, for example after a commit. The outcome of
    // ROLLBACK is dropped because this function may not throw; PQclear accepts the null result of
    // a dead connection.
    if (PQtransactionStatus(connection_.get()) == PQTRANS_IDLE) return;
    PQclear(PQexec(connection_.get(), "ROLLBACK"));
  }
  void LockSchema() override {
    Execute("SELECT pg_advisory_xact_lock(?)", {static_cast<std::int64_t>(SchemaLockKey)});
  }
  bool TableExists(const std::string& name) override {
    // In the schema the connection writes to: the first of its search path.
    return !Query(
                "SELECT 1 FROM information_schema.tables "
                "WHERE table_schema = current_schema() AND table_name = ?",
                {name})
                .empty();
  }

 private:
  // An empty what marks a failed statement, a filled one a failure to connect. libpq ends its
  // messages with a line break, which is trimmed so that the reason fits in a sentence.
  [[noreturn]] void Fail(const std::string& what) const {
    std::string reason = PQerrorMessage(connection_.get());
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    if (PQstatus(connection_.get()) == CONNECTION_BAD && what.empty()) {
      reason = "the connection to the server is lost: " + reason;
    }
    throw StoreFailure(WithoutPassword(location_, "the results store " + location_.masked + " " +
                                                      (what.empty() ? "failed: " : what) + reason));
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
  std::unique_ptr<PGconn, void (*)(PGconn*)> connection_;
};

}  // namespace

std::unique_ptr<SqlConnection> ConnectPostgres(const StoreLocation& location) {
  return std::make_unique<PostgresConnection>(location);
}

}  // namespace store
