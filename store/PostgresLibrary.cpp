// libpq's functions that the store calls, as stand-ins that open libpq at the first call
// (platform/OnDemandLibrary.h says why). A function of libpq the store starts to use needs its
// line here: without one the program does not link.
#include <libpq-fe.h>

#include "platform/OnDemandLibrary.h"
#include "store/StoreFailure.h"

namespace {

// The interface's version 5 has been libpq's since PostgreSQL 8.0.
platform::OnDemandLibrary Libpq("the results store", "libpq.so.5", "libpq5");

}  // namespace

// The library's function of the stand-in's own name.
#define QUORVA_LIBPQ(name) platform::Resolved<&name, store::StoreFailure>(Libpq, #name)

extern "C" {

// The macro takes both the function pointer and the looked-up name from one token, so the type and
// the symbol cannot drift apart. Each signature has to repeat the declaration in libpq-fe.h.
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
  return QUORVA_LIBPQ(PQconninfoParse)(conninfo, errmsg);
}
void PQconninfoFree(PQconninfoOption* connOptions) { QUORVA_LIBPQ(PQconninfoFree)(connOptions); }
void PQfreemem(void* ptr) { QUORVA_LIBPQ(PQfreemem)(ptr); }

// PostgresConnection's constructor makes its first libpq call here, with expand_dbname 0, so that
// a dbname is taken as a plain name and not as a connection string.
PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values,
                             int expand_dbname) {
  return QUORVA_LIBPQ(PQconnectStartParams)(keywords, values, expand_dbname);
}
PostgresPollingStatusType PQconnectPoll(PGconn* conn) { return QUORVA_LIBPQ(PQconnectPoll)(conn); }
void PQfinish(PGconn* conn) { QUORVA_LIBPQ(PQfinish)(conn); }
ConnStatusType PQstatus(const PGconn* conn) { return QUORVA_LIBPQ(PQstatus)(conn); }
PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
  return QUORVA_LIBPQ(PQtransactionStatus)(conn);
}
// The text belongs to the connection, so Fail copies it into a string before it throws.
char* PQerrorMessage(const PGconn* conn) { return QUORVA_LIBPQ(PQerrorMessage)(conn); }
int PQsocket(const PGconn* conn) { return QUORVA_LIBPQ(PQsocket)(conn); }
int PQsetnonblocking(PGconn* conn, int arg) { return QUORVA_LIBPQ(PQsetnonblocking)(conn, arg); }
PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
  return QUORVA_LIBPQ(PQsetNoticeProcessor)(conn, proc, arg);
}

int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                      const char* const* paramValues, const int* paramLengths,
                      const int* paramFormats, int resultFormat) {
  return QUORVA_LIBPQ(PQsendQueryParams)(conn, command, nParams, paramTypes, paramValues,
                                         paramLengths, paramFormats, resultFormat);
}
// The sign matters to Answer: 1 means that data is still unsent and it waits for the socket, below
// 0 is a failure, 0 ends the loop.
int PQflush(PGconn* conn) { return QUORVA_LIBPQ(PQflush)(conn); }
int PQisBusy(PGconn* conn) { return QUORVA_LIBPQ(PQisBusy)(conn); }
int PQconsumeInput(PGconn* conn) { return QUORVA_LIBPQ(PQconsumeInput)(conn); }
// Null marks the statement's end. Answer reads on to it even after the first result, since libpq
// takes no new command before that.
PGresult* PQgetResult(PGconn* conn) { return QUORVA_LIBPQ(PQgetResult)(conn); }

ExecStatusType PQresultStatus(const PGresult* res) { return QUORVA_LIBPQ(PQresultStatus)(res); }
int PQntuples(const PGresult* res) { return QUORVA_LIBPQ(PQntuples)(res); }
int PQnfields(const PGresult* res) { return QUORVA_LIBPQ(PQnfields)(res); }
Oid PQftype(const PGresult* res, int field_num) { return QUORVA_LIBPQ(PQftype)(res, field_num); }
int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
  return QUORVA_LIBPQ(PQgetisnull)(res, tup_num, field_num);
}
int PQgetlength(const PGresult* res, int tup_num, int field_num) {
  return QUORVA_LIBPQ(PQgetlength)(res, tup_num, field_num);
}
// The pointer leads into the result's own memory; Cell copies or parses the value before PQclear
// releases it.
char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
  return QUORVA_LIBPQ(PQgetvalue)(res, tup_num, field_num);
}
void PQclear(PGresult* res) { QUORVA_LIBPQ(PQclear)(res); }

// Called while the connection still exists: Await closes it right after RequestCancel returns.
PGcancel* PQgetCancel(PGconn* conn) { return QUORVA_LIBPQ(PQgetCancel)(conn); }
// Runs on RequestCancel's detached thread, perhaps after the connection is closed, and therefore
// works from the PGcancel alone.
int PQcancel(PGcancel* cancel, char* errbuf, int errbufsize) {
  return QUORVA_LIBPQ(PQcancel)(cancel, errbuf, errbufsize);
}
void PQfreeCancel(PGcancel* cancel) { QUORVA_LIBPQ(PQfreeCancel)(cancel); }

}  // extern "C"
