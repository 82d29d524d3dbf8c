/*
 * Wraps SQLite calls so that failures come out as Error exceptions, while connections, statements
 * and transactions clean up after themselves through destructors. A statement is prepared, bound,
 * stepped until it gives no more rows, then reset before it is bound again. Each Statement carries
 * its connection's raw pointer because SQLite keeps the text of a failure there, and check must
 * read it before another call replaces it. A Transaction with a connection set still owes a
 * rollback; commit clears that pointer.
 */
#include "history/sqlite.hpp"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <string>

namespace keylark::sqlite {

namespace {

// Throws the connection's last failure when result is not a success. A
// failure of the file system also names the system's reason ("disk I/O
// error (File too large)"), which SQLite's own words leave out.
void check(sqlite3* connection, int result) {
    // Row and done count as success too, so step can pass its result through here.
    if (result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE) return;
    if (!connection) throw Error(result, sqlite3_errstr(result));
    int code = sqlite3_extended_errcode(connection);
    std::string message = sqlite3_errmsg(connection);
    int systemError = sqlite3_system_errno(connection);
    // The low byte is the primary code: a failed write is 778, and 778 & 0xff gives 10,
    // SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_IOERR && systemError != 0)
        message += std::string(" (") + std::strerror(systemError) + ")";
    throw Error(code, message);
}

// SQLite takes text lengths as int; longer texts are refused as too big.
int textLength(std::string_view text) {
    // A plain cast could turn negative, which SQLite reads as "up to the first zero byte".
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw Error(SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG));
    return static_cast<int>(text.size());
}

int openFlags(OpenMode mode) {
    switch (mode) {
    case OpenMode::ReadOnly: return SQLITE_OPEN_READONLY;
    case OpenMode::ReadWrite: return SQLITE_OPEN_READWRITE;
    case OpenMode::ReadWriteCreate: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    // Reached only by a value outside the enum; it gets the mode that cannot write.
    return SQLITE_OPEN_READONLY;
}

}  // namespace

// With close_v2, SQLite keeps the connection alive until its last statement is finalized, so
// either may be destroyed first.
void CloseConnection::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

void FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Database open(const std::string& path, OpenMode mode) {
    sqlite3* connection = nullptr;
    // NOMUTEX drops the connection's own lock: two threads must not use one connection at the same
    // time.
    int result = sqlite3_open_v2(path.c_str(), &connection, openFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    // Even a failed open gives a connection to read the message from.
    Database database{std::unique_ptr<sqlite3, CloseConnection>(connection)};
    // SQLite leaves the pointer null only when it could not allocate the connection.
    if (!connection) throw Error(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
    sqlite3_extended_result_codes(connection, 1);
    check(connection, result);
    return database;
}

void setBusyTimeout(Database& database, int timeoutMs) {
    check(database.connection.get(), sqlite3_busy_timeout(database.connection.get(), timeoutMs));
}

// The copy supplies the ending zero byte sqlite3_exec needs, which a string_view may lack. A
// failing statement stops the script, but earlier ones stay in effect unless a transaction
// surrounds them.
void execute(Database& database, std::string_view sql) {
    std::string text(sql);
    check(database.connection.get(), sqlite3_exec(database.connection.get(), text.c_str(), nullptr, nullptr, nullptr));
}

std::int64_t lastInsertId(const Database& database) { return sqlite3_last_insert_rowid(database.connection.get()); }

// Compiles only the first statement in sql; a script of several belongs in execute.
Statement prepare(Database& database, std::string_view sql) {
    sqlite3* connection = database.connection.get();
    sqlite3_stmt* handle = nullptr;
    int result = sqlite3_prepare_v2(connection, sql.data(), textLength(sql), &handle, nullptr);
    Statement statement{std::unique_ptr<sqlite3_stmt, FinalizeStatement>(handle), connection};
    check(connection, result);
    return statement;
}

void bindInteger(Statement& statement, int index, std::int64_t value) {
    check(statement.connection, sqlite3_bind_int64(statement.handle.get(), index, value));
}

void bindReal(Statement& statement, int index, double value) {
    check(statement.connection, sqlite3_bind_double(statement.handle.get(), index, value));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go before the
// statement runs.
void bindText(Statement& statement, int index, std::string_view text) {
    check(statement.connection,
          sqlite3_bind_text(statement.handle.get(), index, text.data(), textLength(text), SQLITE_TRANSIENT));
}

void bindBlob(Statement& statement, int index, std::string_view bytes) {
    check(statement.connection,
          sqlite3_bind_blob(statement.handle.get(), index, bytes.data(), textLength(bytes), SQLITE_TRANSIENT));
}

void bindNull(Statement& statement, int index) {
    check(statement.connection, sqlite3_bind_null(statement.handle.get(), index));
}

bool step(Statement& statement) {
    int result = sqlite3_step(statement.handle.get());
    check(statement.connection, result);
    return result == SQLITE_ROW;
}

// The result of the reset is not checked because it repeats the last step's failure, which step
// has already thrown. Bindings survive a plain reset; once cleared, a parameter not bound again is
// NULL.
void reset(Statement& statement) {
    sqlite3_reset(statement.handle.get());
    sqlite3_clear_bindings(statement.handle.get());
}

// Ask this before reading the value: the readers turn NULL into 0 or an empty string, and a
// conversion leaves the column's type undefined.
bool columnIsNull(const Statement& statement, int index) {
    return sqlite3_column_type(statement.handle.get(), index) == SQLITE_NULL;
}

std::int64_t columnInteger(const Statement& statement, int index) {
    return sqlite3_column_int64(statement.handle.get(), index);
}

double columnReal(const Statement& statement, int index) {
    return sqlite3_column_double(statement.handle.get(), index);
}

std::string columnText(const Statement& statement, int index) {
    const unsigned char* text = sqlite3_column_text(statement.handle.get(), index);
    // Asked after the text, since fetching that may convert the value and change its length. The
    // length keeps embedded zero bytes.
    int length = sqlite3_column_bytes(statement.handle.get(), index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)) : std::string();
}

std::string columnBlob(const Statement& statement, int index) {
    // SQLite gives a null pointer for an empty BLOB as well as for NULL; both come back as an
    // empty string.
    const void* bytes = sqlite3_column_blob(statement.handle.get(), index);
    int length = sqlite3_column_bytes(statement.handle.get(), index);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length)) : std::string();
}

// Rows after the first are never fetched; the statement is finalized on return or throw.
std::int64_t queryInteger(Database& database, std::string_view sql) {
    Statement statement = prepare(database, sql);
    if (!step(statement)) throw Error(SQLITE_ERROR, "the query gave no row");
    return columnInteger(statement, 0);
}

std::string queryText(Database& database, std::string_view sql) {
    Statement statement = prepare(database, sql);
    if (!step(statement)) throw Error(SQLITE_ERROR, "the query gave no row");
    return columnText(statement, 0);
}

// The source gives up its connection, or its destructor would roll back the transaction now owned
// here.
Transaction::Transaction(Transaction&& other) noexcept : connection(other.connection) { other.connection = nullptr; }

// A rollback that fails has nothing to undo: SQLite has already rolled the
// transaction back when a write failed.
Transaction::~Transaction() {
    if (connection) sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

Transaction begin(Database& database) {
    // Runs before a Transaction exists: if it throws, as it does inside an open transaction,
    // nothing rolls the outer one back.
    execute(database, "BEGIN IMMEDIATE");
    Transaction transaction;
    transaction.connection = database.connection.get();
    return transaction;
}

void commit(Transaction& transaction) {
    sqlite3* connection = transaction.connection;
    // A failed COMMIT throws with the connection still set, so the destructor rolls back.
    check(connection, sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr));
    transaction.connection = nullptr;
}

}  // namespace keylark::sqlite
