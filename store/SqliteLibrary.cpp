// SQLite's functions that the store calls, as stand-ins that open SQLite at the first call
// (platform/OnDemandLibrary.h says why). A function of SQLite the store starts to use needs its
// line here: without one the program does not link.
#include <sqlite3.h>

#include "platform/OnDemandLibrary.h"
#include "store/StoreFailure.h"

namespace {

// The interface's version 0 has been SQLite 3's from its start.
platform::OnDemandLibrary Sqlite("the results store", "libsqlite3.so.0", "libsqlite3-0");

}  // namespace

// The library's function of the stand-in's own name.
#define QUORVA_SQLITE(name) platform::Resolved<&name, store::StoreFailure>(Sqlite, #name)

extern "C" {

// The first SQLite function a connection reaches. Even a failed open can leave a handle in ppDb,
// which the caller must close.
int sqlite3_open_v2(const char* filename, sqlite3** ppDb, int flags, const char* zVfs) {
  return QUORVA_SQLITE(sqlite3_open_v2)(filename, ppDb, flags, zVfs);
}
// Does nothing for a null handle, as after a failed open. Statements must be finalized first, or
// it returns SQLITE_BUSY and the connection stays open.
int sqlite3_close(sqlite3* db) { return QUORVA_SQLITE(sqlite3_close)(db); }
// Once on, results carry detail above the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5,
// SQLITE_BUSY. Callers therefore mask before they compare with a primary error code.
int sqlite3_extended_result_codes(sqlite3* db, int onoff) {
  return QUORVA_SQLITE(sqlite3_extended_result_codes)(db, onoff);
}
// SQLite keeps arg and hands it to each call of the handler, so the object behind it must outlive
// the connection and not move.
int sqlite3_busy_handler(sqlite3* db, int (*handler)(void*, int), void* arg) {
  return QUORVA_SQLITE(sqlite3_busy_handler)(db, handler, arg);
}
void sqlite3_progress_handler(sqlite3* db, int steps, int (*handler)(void*), void* arg) {
  QUORVA_SQLITE(sqlite3_progress_handler)(db, steps, handler, arg);
}
// Not 0 outside a transaction, where a ROLLBACK would be an error; Rollback asks this first.
int sqlite3_get_autocommit(sqlite3* db) { return QUORVA_SQLITE(sqlite3_get_autocommit)(db); }
int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* arg, char** errmsg) {
  return QUORVA_SQLITE(sqlite3_exec)(db, sql, callback, arg, errmsg);
}

int sqlite3_extended_errcode(sqlite3* db) { return QUORVA_SQLITE(sqlite3_extended_errcode)(db); }
// The text belongs to SQLite and a later call on the connection may replace it, so it is copied
// before the close.
const char* sqlite3_errmsg(sqlite3* db) { return QUORVA_SQLITE(sqlite3_errmsg)(db); }
// Needs no connection, so it can explain an open that left no handle.
const char* sqlite3_errstr(int code) { return QUORVA_SQLITE(sqlite3_errstr)(code); }

int sqlite3_prepare_v2(sqlite3* db, const char* zSql, int nByte, sqlite3_stmt** ppStmt,
                       const char** pzTail) {
  return QUORVA_SQLITE(sqlite3_prepare_v2)(db, zSql, nByte, ppStmt, pzTail);
}
int sqlite3_step(sqlite3_stmt* statement) { return QUORVA_SQLITE(sqlite3_step)(statement); }
// Query hands this to its unique_ptr as the deleter, so a statement is also released when a bind
// or step throws.
int sqlite3_finalize(sqlite3_stmt* statement) { return QUORVA_SQLITE(sqlite3_finalize)(statement); }

int sqlite3_bind_null(sqlite3_stmt* statement, int index) {
  return QUORVA_SQLITE(sqlite3_bind_null)(statement, index);
}
int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 value) {
  return QUORVA_SQLITE(sqlite3_bind_int64)(statement, index, value);
}
int sqlite3_bind_double(sqlite3_stmt* statement, int index, double value) {
  return QUORVA_SQLITE(sqlite3_bind_double)(statement, index, value);
}
// Parameters count from 1, columns from 0. SQLITE_TRANSIENT as destructor makes SQLite copy the
// bytes before returning.
int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes,
                      void (*destructor)(void*)) {
  return QUORVA_SQLITE(sqlite3_bind_text)(statement, index, text, bytes, destructor);
}
// A null pointer binds NULL whatever the size, hence the separate zeroblob call for empty blobs.
int sqlite3_bind_blob(sqlite3_stmt* statement, int index, const void* bytes, int size,
                      void (*destructor)(void*)) {
  return QUORVA_SQLITE(sqlite3_bind_blob)(statement, index, bytes, size, destructor);
}
int sqlite3_bind_zeroblob(sqlite3_stmt* statement, int index, int size) {
  return QUORVA_SQLITE(sqlite3_bind_zeroblob)(statement, index, size);
}

int sqlite3_column_count(sqlite3_stmt* statement) {
  return QUORVA_SQLITE(sqlite3_column_count)(statement);
}
int sqlite3_column_type(sqlite3_stmt* statement, int column) {
  return QUORVA_SQLITE(sqlite3_column_type)(statement, column);
}
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) {
  return QUORVA_SQLITE(sqlite3_column_int64)(statement, column);
}
double sqlite3_column_double(sqlite3_stmt* statement, int column) {
  return QUORVA_SQLITE(sqlite3_column_double)(statement, column);
}
const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
  return QUORVA_SQLITE(sqlite3_column_text)(statement, column);
}
// Null for an empty blob; with a size of 0 the caller's range is then empty.
const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) {
  return QUORVA_SQLITE(sqlite3_column_blob)(statement, column);
}
// Asked after the text or blob call, since fetching may convert the value and change its length.
// The terminator is not counted.
int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
  return QUORVA_SQLITE(sqlite3_column_bytes)(statement, column);
}

}  // extern "C"
