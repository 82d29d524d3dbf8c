// SQLite, opened when the history is first used. keylark does not link
// libsqlite3: a drill that records nothing, and every drill until its run is
// over, never maps it, and the loader no longer reads its relocations and
// binds its 1,610 symbol references before the first frame. The SQLite functions the
// history calls are defined here under SQLite's own names, each through a
// table filled in from the library when it first opens (see
// loader/library_on_demand.hpp), so the rest of history/ calls SQLite as
// it always has, and the tests run on the real library too.
//
// A call of an SQLite function that is not here fails to link ("undefined
// reference to sqlite3_..."): add it to SqliteFunctions, to the table and
// as a function below, and keep the package's dependency on libsqlite3-0 at
// the SQLite version that brought the newest of them (cmake/Packaging.cmake;
// sqlite3_system_errno came with 3.12.0).
//
// The definitions are hidden: the program never offers them to a library,
// so SQLite's own calls between its functions stay inside it.
#define SQLITE_API __attribute__((visibility("hidden")))
#include <sqlite3.h>

#include "history/sqlite.hpp"
#include "loader/library_on_demand.hpp"

namespace keylark::sqlite {

namespace {

struct SqliteFunctions {
    decltype(&sqlite3_open_v2) openV2;
    decltype(&sqlite3_close_v2) closeV2;
    decltype(&sqlite3_errstr) errstr;
    decltype(&sqlite3_extended_errcode) extendedErrcode;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_system_errno) systemErrno;
    decltype(&sqlite3_extended_result_codes) extendedResultCodes;
    decltype(&sqlite3_busy_timeout) busyTimeout;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_last_insert_rowid) lastInsertRowid;
    decltype(&sqlite3_prepare_v2) prepareV2;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_bind_int64) bindInt64;
    decltype(&sqlite3_bind_double) bindDouble;
    decltype(&sqlite3_bind_text) bindText;
    decltype(&sqlite3_bind_blob) bindBlob;
    decltype(&sqlite3_bind_null) bindNull;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_clear_bindings) clearBindings;
    decltype(&sqlite3_column_type) columnType;
    decltype(&sqlite3_column_int64) columnInt64;
    decltype(&sqlite3_column_double) columnDouble;
    decltype(&sqlite3_column_text) columnText;
    decltype(&sqlite3_column_blob) columnBlob;
    decltype(&sqlite3_column_bytes) columnBytes;
};

SqliteFunctions functions;

const LibraryFunction table[] = {
    {"sqlite3_open_v2", functionSlot(functions.openV2)},
    {"sqlite3_close_v2", functionSlot(functions.closeV2)},
    {"sqlite3_errstr", functionSlot(functions.errstr)},
    {"sqlite3_extended_errcode", functionSlot(functions.extendedErrcode)},
    {"sqlite3_errmsg", functionSlot(functions.errmsg)},
    {"sqlite3_system_errno", functionSlot(functions.systemErrno)},
    {"sqlite3_extended_result_codes", functionSlot(functions.extendedResultCodes)},
    {"sqlite3_busy_timeout", functionSlot(functions.busyTimeout)},
    {"sqlite3_exec", functionSlot(functions.exec)},
    {"sqlite3_last_insert_rowid", functionSlot(functions.lastInsertRowid)},
    {"sqlite3_prepare_v2", functionSlot(functions.prepareV2)},
    {"sqlite3_finalize", functionSlot(functions.finalize)},
    {"sqlite3_bind_int64", functionSlot(functions.bindInt64)},
    {"sqlite3_bind_double", functionSlot(functions.bindDouble)},
    {"sqlite3_bind_text", functionSlot(functions.bindText)},
    {"sqlite3_bind_blob", functionSlot(functions.bindBlob)},
    {"sqlite3_bind_null", functionSlot(functions.bindNull)},
    {"sqlite3_step", functionSlot(functions.step)},
    {"sqlite3_reset", functionSlot(functions.reset)},
    {"sqlite3_clear_bindings", functionSlot(functions.clearBindings)},
    {"sqlite3_column_type", functionSlot(functions.columnType)},
    {"sqlite3_column_int64", functionSlot(functions.columnInt64)},
    {"sqlite3_column_double", functionSlot(functions.columnDouble)},
    {"sqlite3_column_text", functionSlot(functions.columnText)},
    {"sqlite3_column_blob", functionSlot(functions.columnBlob)},
    {"sqlite3_column_bytes", functionSlot(functions.columnBytes)},
};

#ifndef KEYLARK_SQLITE_LIBRARY
#define KEYLARK_SQLITE_LIBRARY "libsqlite3.so.0"
#endif

LibraryOnDemand library{KEYLARK_SQLITE_LIBRARY, table, {}, {}};

// The functions, the library opened first. A library that cannot be opened
// is a failure of the history like any other: the run is not recorded, the
// report says why.
const SqliteFunctions& loadedSqlite() {
    const std::string& problem = openLibrary(library);
    if (!problem.empty()) throw Error(SQLITE_CANTOPEN, problem);
    return functions;
}

}  // namespace

}  // namespace keylark::sqlite

using keylark::sqlite::loadedSqlite;

extern "C" {

int sqlite3_open_v2(const char* filename, sqlite3** connection, int flags, const char* vfs) {
    return loadedSqlite().openV2(filename, connection, flags, vfs);
}
int sqlite3_close_v2(sqlite3* connection) { return loadedSqlite().closeV2(connection); }
const char* sqlite3_errstr(int code) { return loadedSqlite().errstr(code); }
int sqlite3_extended_errcode(sqlite3* connection) { return loadedSqlite().extendedErrcode(connection); }
const char* sqlite3_errmsg(sqlite3* connection) { return loadedSqlite().errmsg(connection); }
int sqlite3_system_errno(sqlite3* connection) { return loadedSqlite().systemErrno(connection); }
int sqlite3_extended_result_codes(sqlite3* connection, int on) {
    return loadedSqlite().extendedResultCodes(connection, on);
}
int sqlite3_busy_timeout(sqlite3* connection, int timeoutMs) {
    return loadedSqlite().busyTimeout(connection, timeoutMs);
}
int sqlite3_exec(sqlite3* connection, const char* sql, int (*callback)(void*, int, char**, char**), void* argument,
                 char** message) {
    return loadedSqlite().exec(connection, sql, callback, argument, message);
}
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* connection) { return loadedSqlite().lastInsertRowid(connection); }
int sqlite3_prepare_v2(sqlite3* connection, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail) {
    return loadedSqlite().prepareV2(connection, sql, bytes, statement, tail);
}
int sqlite3_finalize(sqlite3_stmt* statement) { return loadedSqlite().finalize(statement); }
int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 value) {
    return loadedSqlite().bindInt64(statement, index, value);
}
int sqlite3_bind_double(sqlite3_stmt* statement, int index, double value) {
    return loadedSqlite().bindDouble(statement, index, value);
}
int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes, void (*destructor)(void*)) {
    return loadedSqlite().bindText(statement, index, text, bytes, destructor);
}
int sqlite3_bind_blob(sqlite3_stmt* statement, int index, const void* bytes, int size, void (*destructor)(void*)) {
    return loadedSqlite().bindBlob(statement, index, bytes, size, destructor);
}
int sqlite3_bind_null(sqlite3_stmt* statement, int index) { return loadedSqlite().bindNull(statement, index); }
int sqlite3_step(sqlite3_stmt* statement) { return loadedSqlite().step(statement); }
int sqlite3_reset(sqlite3_stmt* statement) { return loadedSqlite().reset(statement); }
int sqlite3_clear_bindings(sqlite3_stmt* statement) { return loadedSqlite().clearBindings(statement); }
int sqlite3_column_type(sqlite3_stmt* statement, int column) { return loadedSqlite().columnType(statement, column); }
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) {
    return loadedSqlite().columnInt64(statement, column);
}
double sqlite3_column_double(sqlite3_stmt* statement, int column) {
    return loadedSqlite().columnDouble(statement, column);
}
const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
    return loadedSqlite().columnText(statement, column);
}
const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) {
    return loadedSqlite().columnBlob(statement, column);
}
int sqlite3_column_bytes(sqlite3_stmt* statement, int column) { return loadedSqlite().columnBytes(statement, column); }

}  // extern "C"
